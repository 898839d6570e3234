#include "StateBlock.h"

#include <locale>
#include <sstream>

namespace StateBlock
{
juce::String FormatValue(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(20);
    stream << value;
    return juce::String(stream.str());
}

void WriteXml(const juce::XmlElement& element, juce::MemoryBlock& destData)
{
    const auto text = element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = text.toUTF8();
    const auto length = static_cast<juce::uint32>(utf8.sizeInBytes() - 1);

    destData.setSize(0);
    juce::MemoryOutputStream out(destData, false);
    out.writeInt(static_cast<int>(magicNumber));
    out.writeInt(static_cast<int>(length));
    out.write(utf8.getAddress(), length);
    out.writeByte(0);
}
} // namespace StateBlock

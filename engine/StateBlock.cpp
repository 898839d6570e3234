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

bool HasReadableText(const void* data, int sizeInBytes)
{
    // The text as getXmlFromBinary takes it: from offset 8, at most the length field's count of
    // bytes and no more than the block holds, ending early at a zero byte.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magicNumber)
        return true;
    const auto length = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(data) + 4));
    if (length <= 0)
        return true;
    const auto* text = static_cast<const char*>(data) + 8;
    return juce::CharPointer_UTF8::isValidString(text, juce::jmin(sizeInBytes - 8, static_cast<int>(length)));
}
} // namespace StateBlock

#include "StateBlock.h"

#include <cstring>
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

bool MayBeRead(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maximumBlockSize
        || juce::ByteOrder::littleEndianInt(data) != magicNumber)
        return false;
    const auto length = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(data) + 4));
    if (length <= 0)
        return false;

    // The text as getXmlFromBinary takes it.
    const auto* text = static_cast<const char*>(data) + 8;
    const auto available = static_cast<size_t>(juce::jmin(sizeInBytes - 8, static_cast<int>(length)));
    const auto textLength = static_cast<int>(::strnlen(text, available));
    if (!juce::CharPointer_UTF8::isValidString(text, textLength))
        return false;

    // Every '<' opens an element, except those of a declaration or processing instruction ("<?"),
    // a closing tag ("</") and a comment ("<!--"); "<!" in any other form (a document type, a CDATA
    // section) is refused outright. A '<' inside a comment or a quoted value counts as well: the
    // plug-in writes neither.
    int elements = 0;
    for (int i = 0; i < textLength; ++i)
    {
        if (text[i] != '<')
            continue;
        const char next = i + 1 < textLength ? text[i + 1] : '\0';
        if (next == '?' || next == '/')
            continue;
        if (next == '!')
        {
            if (i + 3 < textLength && text[i + 2] == '-' && text[i + 3] == '-')
                continue;
            return false;
        }
        if (++elements > 1)
            return false;
    }
    return true;
}
} // namespace StateBlock

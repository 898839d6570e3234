#include "StateBlock.h"

#include <algorithm>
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

    // Walk the markup as JUCE's reader will: declarations, processing instructions, comments and
    // CDATA sections are skipped whole, a quoted attribute value may hold any character, and every
    // other '<' opens or closes an element. Child elements are allowed (a restore ignores them),
    // but only maximumNesting levels deep; a document type is refused outright.
    const auto startsWith = [&](int at, const char* prefix) {
        const auto n = static_cast<int>(std::strlen(prefix));
        return at + n <= textLength && std::memcmp(text + at, prefix, static_cast<size_t>(n)) == 0;
    };
    // The index just past the first terminator at or after at, or textLength when there is none.
    const auto past = [&](int at, const char* terminator) {
        const auto n = static_cast<int>(std::strlen(terminator));
        for (; at + n <= textLength; ++at)
            if (std::memcmp(text + at, terminator, static_cast<size_t>(n)) == 0)
                return at + n;
        return textLength;
    };

    int depth = 0;
    for (int i = 0; i < textLength;)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith(i, "<?"))
            i = past(i, "?>");
        else if (startsWith(i, "<!--"))
            i = past(i, "-->");
        else if (startsWith(i, "<![CDATA["))
            i = past(i, "]]>");
        else if (startsWith(i, "<!"))
            return false;
        else if (startsWith(i, "</"))
        {
            // A closing tag ends the element open at that point; none is open above the top.
            depth = std::max(depth - 1, 0);
            i = past(i, ">");
        }
        else
        {
            if (++depth > maximumNesting)
                return false;
            // The end of the opening tag, past quoted values; "/>" closes the element at once.
            char quote = 0;
            int j = i + 1;
            for (; j < textLength; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j < textLength && text[j - 1] == '/')
                --depth;
            i = j + 1;
        }
    }
    return true;
}
} // namespace StateBlock

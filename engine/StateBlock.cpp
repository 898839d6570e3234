#include "StateBlock.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <sstream>
#include <string_view>
#include <type_traits>

#include <expat.h>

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

namespace
{
// The text of a block as getXmlFromBinary takes it, or nothing for a block that is no state of ours
// by its header or its size.
std::optional<std::string_view> TextOf(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maximumBlockSize
        || juce::ByteOrder::littleEndianInt(data) != magicNumber)
        return std::nullopt;
    const auto length = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(data) + 4));
    if (length <= 0)
        return std::nullopt;
    const auto* text = static_cast<const char*>(data) + 8;
    const auto available = static_cast<size_t>(std::min(sizeInBytes - 8, static_cast<int>(length)));
    return std::string_view(text, ::strnlen(text, available));
}

// Expat's callbacks: the root element is kept, and the parse stops at a document type or at an
// element nested deeper than a restore reads.
struct Reading
{
    XML_Parser parser;
    int depth = 0;
    bool refused = false;
    std::optional<Root> root;

    void Refuse()
    {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL StartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*>(userData);
    if (++reading.depth > maximumNesting)
        return reading.Refuse();
    if (reading.depth == 1)
    {
        Root root{ name, {} };
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            root.attributes.emplace_back(attribute[0], attribute[1]);
        reading.root = std::move(root);
    }
}

void XMLCALL EndElement(void* userData, const XML_Char*) { --static_cast<Reading*>(userData)->depth; }

void XMLCALL StartDocumentType(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<Reading*>(userData)->Refuse();
}

bool IsStateTag(std::string_view name)
{
    const std::string_view expected = tag;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return name.size() == expected.size()
           && std::equal(name.begin(), name.end(), expected.begin(), [&](char a, char b) { return upper(a) == b; });
}

juce::String FromUTF8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

bool ReadsAs(const juce::XmlElement& element, const Root& root)
{
    if (element.getTagName() != FromUTF8(root.tag)
        || element.getNumAttributes() != static_cast<int>(root.attributes.size()))
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& [name, value] = root.attributes[static_cast<size_t>(i)];
        if (element.getAttributeName(i) != FromUTF8(name) || element.getAttributeValue(i) != FromUTF8(value))
            return false;
    }
    return true;
}
} // namespace

double ReadNumber(const juce::String& text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isExponentMark = [](char c) { return c == 'e' || c == 'E'; };
    const auto utf8 = text.toStdString();
    std::string capped;
    for (size_t i = 0; i < utf8.size();)
    {
        const bool startsExponent = i > 0
                                    && (isExponentMark(utf8[i - 1])
                                        || ((utf8[i - 1] == '+' || utf8[i - 1] == '-') && i > 1
                                            && isExponentMark(utf8[i - 2])));
        if (!isDigit(utf8[i]) || !startsExponent)
        {
            capped += utf8[i++];
            continue;
        }
        auto end = i;
        while (end < utf8.size() && isDigit(utf8[end]))
            ++end;
        auto significant = i;
        while (significant < end && utf8[significant] == '0')
            ++significant;
        if (end - significant > 6)
            capped += "999999";
        else
            capped.append(utf8, i, end - i);
        i = end;
    }
    return juce::String::fromUTF8(capped.data(), static_cast<int>(capped.size())).getDoubleValue();
}

namespace
{
// Expat's reading of a block's text; see ParseRoot.
std::optional<Root> ParseText(std::string_view text)
{
    // JUCE's reader takes the text as UTF-8 whatever its declaration says; naming the encoding
    // here makes expat do the same.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (parser == nullptr)
        return std::nullopt;
    Reading reading{ parser.get() };
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), StartDocumentType);

    const auto status = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (status != XML_STATUS_OK || reading.refused)
        return std::nullopt;
    return std::move(reading.root);
}
} // namespace

std::optional<Root> ParseRoot(const void* data, int sizeInBytes)
{
    const auto text = TextOf(data, sizeInBytes);
    return text ? ParseText(*text) : std::nullopt;
}

std::unique_ptr<juce::XmlElement> Read(const void* data, int sizeInBytes)
{
    const auto text = TextOf(data, sizeInBytes);
    if (!text)
        return nullptr;
    const auto root = ParseText(*text);
    if (!root || !IsStateTag(root->tag))
        return nullptr;

    // JUCE's reader on exactly the text expat read, as getXmlFromBinary hands it over, but up to
    // the root's start tag only: a restore ignores the children, and JUCE's reader loops for ever
    // on some well-formed content (text after a processing instruction) and recurses into every
    // child element.
    juce::XmlDocument document(juce::String::fromUTF8(text->data(), static_cast<int>(text->size())));
    auto element = document.getDocumentElement(true);
    if (element == nullptr || !ReadsAs(*element, *root))
        return nullptr;
    return element;
}
} // namespace StateBlock

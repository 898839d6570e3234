#include "StateBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <type_traits>

#include <expat.h>
#include <locale.h>
#if defined(__APPLE__)
#    include <xlocale.h>
#endif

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

// The C locale, made once: a restore reads by its rules whatever locale the host has set for its
// process or for the calling thread.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// The calling thread classifies characters by the C locale while this lives, and then goes back to
// the locale it had.
class ScopedClassicLocale
{
public:
    ScopedClassicLocale() : previous(uselocale(ClassicLocale())) {}
    ~ScopedClassicLocale() { uselocale(previous); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    const locale_t previous;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* text)
{
    while (IsDigit(*text))
        ++text;
    return text;
}

// Whether the text starts with the word (lower-case ASCII letters), in any letter case.
bool StartsWithWord(const char* text, std::string_view word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != word[i])
            return false;
    return true;
}
} // namespace

double ReadNumber(const juce::String& text)
{
    const char* cursor = text.toRawUTF8();
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r'))
        ++cursor;
    const char* const number = cursor;
    const bool negative = *cursor == '-';
    if (*cursor == '+' || *cursor == '-')
        ++cursor;
    if (StartsWithWord(cursor, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (StartsWithWord(cursor, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    const char* const integer = cursor;
    cursor = SkipDigits(cursor);
    bool hasDigits = cursor != integer;
    if (*cursor == '.')
    {
        const char* const fraction = cursor + 1;
        cursor = SkipDigits(fraction);
        hasDigits = hasDigits || cursor != fraction;
    }
    if (!hasDigits)
        return 0.0;
    if (*cursor == 'e' || *cursor == 'E')
    {
        const char* exponent = cursor + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsDigit(*exponent))
            cursor = SkipDigits(exponent);
    }

    // strtod would also read hexadecimal and infinities, so it gets exactly the decimal number;
    // glibc rounds it correctly however many digits it has, to infinity above a double's range.
    const std::string decimal(number, cursor);
    return strtod_l(decimal.c_str(), nullptr, ClassicLocale());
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
    // It asks the C library whether a character beyond ASCII is a letter or white space. In the C
    // locale none is, whichever locale the host has set; of the places where expat takes such a
    // character, JUCE's reader classifies only names, so a name holding one refuses the block.
    const ScopedClassicLocale classicLocale;
    auto element = document.getDocumentElement(true);
    if (element == nullptr || !ReadsAs(*element, *root))
        return nullptr;
    return element;
}

std::optional<juce::MemoryBlock> FromBase64(const juce::String& text)
{
    const auto dot = text.indexOfChar('.');
    if (dot <= 0)
        return std::nullopt;
    int size = 0;
    for (auto character = text.getCharPointer(); *character != '.'; ++character)
    {
        if (*character < '0' || *character > '9')
            return std::nullopt;
        size = size * 10 + static_cast<int>(*character - '0');
        if (size > maximumBlockSize)
            return std::nullopt;
    }

    juce::MemoryBlock block;
    block.fromBase64Encoding(text);
    return block;
}
} // namespace StateBlock

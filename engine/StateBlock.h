#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

// The binary layout of a saved state: magic number, length of the XML text, the text, a zero byte.
// JUCE 7's copyXmlToBinary puts an XML declaration in front of the element; saved projects carry
// the element alone, so the block is written here in that layout.
namespace StateBlock
{
constexpr juce::uint32 magicNumber = 0x21324356;

// The state's element. A restore compares tags without regard to the case of ASCII letters; the
// plug-in writes it in upper case.
constexpr const char* tag = "SORROWMILL_XML";

// A double as saved-state text: 20 significant digits, no trailing zeros or decimal point
// ("0", "16", "-135", "0.30000001192092895508"), whatever the host's locale.
juce::String FormatValue(double value);

// Replaces the block's contents with the element, written on one line without a declaration.
void WriteXml(const juce::XmlElement& element, juce::MemoryBlock& destData);

// The largest block a restore reads. The plug-in writes fewer than 250 bytes (five values of at
// most 26 characters each); anything far longer is no state of ours.
constexpr int maximumBlockSize = 4096;

// How deep elements may nest in a block that is read, the root counting as the first: the state's
// element and children inside it a few levels down (a restore ignores children). Anything deeper
// is no state of ours; JUCE's full reader, which descends into child elements by recursion,
// overflows a host's stack on 30,000 of them.
constexpr int maximumNesting = 8;

// The root element of a block's text as a standard XML parser (expat) reads it: its tag and its
// attributes in the order written, names and values in UTF-8 with references replaced and white
// space in values normalised as XML prescribes.
struct Root
{
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// What expat reads in a block, when the block has the magic number, a positive length and at most
// maximumBlockSize bytes, and its text is one well-formed XML document in UTF-8 without a document
// type whose elements nest at most maximumNesting deep. The text is what getXmlFromBinary takes:
// from offset 8, as many bytes as the length field says and the block holds, up to a zero byte.
// Expat reads it without recursion and with any encoding the text declares taken as UTF-8.
std::optional<Root> ParseRoot(const void* data, int sizeInBytes);

// A value's text read as a number, the same in every locale. After ASCII white space (tab, line
// feed, vertical tab, form feed, carriage return, space) and one optional sign, "inf" and "nan" in
// any letter case read as infinite and not-a-number; otherwise the longest decimal number the text
// starts with (digits with an optional point and fraction, or a point and a fraction; an exponent
// only where a digit follows its mark; never hexadecimal) is rounded correctly to a double however
// many digits it has, and text that starts with no number reads as 0. JUCE's getDoubleAttribute,
// which this stands in for, keeps at most 18 digits (zeros after the point among them), hands on
// an exponent of at most three digits and skips white space by the locale's rules.
double ReadNumber(const juce::String& text);

// The element a restore reads, or null when the block changes nothing. A block is read only when
// ParseRoot finds the state's element at its root; then JUCE's reader reads the same text up to
// the end of the root's start tag, and its element (without children) is returned only if it has
// the same tag and the same attributes with the same values as expat's root. JUCE's reader never
// sees text that expat refuses, and where it reads well-formed text otherwise than XML prescribes
// (a tab or line break inside a quoted value, a character reference longer than it reads, a name
// it does not take for one, a byte-order mark), the restore refuses the block rather than apply
// what only one of the two readers saw. JUCE's reader reads in the C locale whatever locale the
// host runs in: no character beyond ASCII belongs to a name there, so a block whose root has an
// attribute name with such a character is refused in every host.
std::unique_ptr<juce::XmlElement> Read(const void* data, int sizeInBytes);

// A block from the text that JUCE's LV2 wrapper and Standalone app keep a state as
// (MemoryBlock::toBase64Encoding: the size in bytes in decimal, a dot, the bytes in JUCE's base64),
// or nothing when the size is not written in decimal digits alone or exceeds maximumBlockSize.
// JUCE's own decoder reserves whatever size it reads and throws on a negative or huge one.
std::optional<juce::MemoryBlock> FromBase64(const juce::String& text);
} // namespace StateBlock

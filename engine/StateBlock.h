#pragma once

#include <juce_core/juce_core.h>

// The binary layout of a saved state: magic number, length of the XML text, the text, a zero byte.
// JUCE 7's copyXmlToBinary puts an XML declaration in front of the element; saved projects carry
// the element alone, so the block is written here in that layout.
namespace StateBlock
{
constexpr juce::uint32 magicNumber = 0x21324356;

// A double as saved-state text: 20 significant digits, no trailing zeros or decimal point
// ("0", "16", "-135", "0.30000001192092895508"), whatever the host's locale.
juce::String FormatValue(double value);

// Replaces the block's contents with the element, written on one line without a declaration.
void WriteXml(const juce::XmlElement& element, juce::MemoryBlock& destData);

// The largest block a restore reads. The plug-in writes fewer than 250 bytes (five values of at
// most 26 characters each); anything far longer is no state of ours.
constexpr int maximumBlockSize = 4096;

// How deep elements may nest in a block that is read: the state's element and children inside it
// a few levels down (a restore ignores children). JUCE's reader descends into child elements by
// recursion, and 30,000 nested elements overflow the host's stack.
constexpr int maximumNesting = 8;

// True when the block could be a state this plug-in wrote and may go to JUCE's XML reader: the
// magic number, a positive length, at most maximumBlockSize bytes, XML text (from offset 8, as
// many bytes as the length field says and the block holds, up to a zero byte) that is valid UTF-8,
// with elements nested at most maximumNesting deep and no document type. JUCE's reader takes a
// UTF-8 lead byte's continuation bytes on trust, so text that is not UTF-8 never reaches it.
bool MayBeRead(const void* data, int sizeInBytes);
} // namespace StateBlock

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

// False when the block carries XML text (past the magic number and a positive length) that is not
// valid UTF-8. JUCE's XML reader takes a lead byte's continuation bytes on trust and can step over
// the end of the text, so such a block must not reach it; it is no well-formed document anyway.
bool HasReadableText(const void* data, int sizeInBytes);
} // namespace StateBlock

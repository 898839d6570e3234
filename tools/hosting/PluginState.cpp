/*
 * Takes the format's wrapping off a hosted plug-in's state and puts it back, so callers deal only
 * in the plug-in's own bytes. GetPluginState and SetPluginState choose the VST3 or LV2 path from
 * the instance's reported format name. On the VST3 path the XML's base64 IComponent text is
 * decoded and JUCE's private trailer is cut off. On the LV2 path the state property's quoted value
 * is found in the Turtle text and base64-decoded. Setting builds the matching wrapping and passes
 * it to setStateInformation.
 */
#include "PluginState.h"

#include <cstring>

namespace Hosting
{
namespace
{
// JUCE's VST3 plug-in wrapper appends its own data after the plug-in's block: eight zero bytes,
// the private data, its size as a 64-bit integer and this marker.
constexpr const char* jucePrivateDataMarker = "JUCEPrivateData";

juce::MemoryBlock WithoutJucePrivateData(const juce::MemoryBlock& componentState)
{
    const auto markerLength = std::strlen(jucePrivateDataMarker);
    const auto size = componentState.getSize();
    // The trailer needs at least the marker plus two 64-bit fields (the eight zero bytes and the
    // size), so with the 15-character marker anything under 31 bytes has no trailer and comes back
    // unchanged.
    if (size < markerLength + 2 * sizeof(juce::uint64))
        return componentState;

    const auto* bytes = static_cast<const char*>(componentState.getData());
    if (std::memcmp(bytes + size - markerLength, jucePrivateDataMarker, markerLength) != 0)
        return componentState;

    juce::uint64 privateSize = 0;
    // The size sits just before the marker. memcpy reads it from a position that may not be
    // aligned, and swapIfBigEndian turns the stored little-endian value into host order.
    std::memcpy(&privateSize, bytes + size - markerLength - sizeof(juce::uint64), sizeof(juce::uint64));
    privateSize = juce::ByteOrder::swapIfBigEndian(privateSize);
    const auto trailer = 2 * sizeof(juce::uint64) + markerLength;
    // A stated size larger than what is left before the trailer cannot be trusted, so an empty
    // block is returned instead of a guess.
    if (privateSize > size - trailer)
        return {};
    // For example, 100 bytes with a 31-byte trailer and a private size of 20 leaves the plug-in's
    // block as the first 49 bytes.
    return { bytes, size - trailer - (size_t)privateSize };
}

juce::MemoryBlock GetVST3PluginState(juce::AudioPluginInstance& instance)
{
    return WithoutJucePrivateData(GetVST3ComponentState(instance));
}

void SetVST3PluginState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    // Builds the same shape GetVST3ComponentState reads, an IComponent child holding base64 text,
    // and copyXmlToBinary gives the binary form that getXmlFromBinary accepts.
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(xml, wrapped);
    instance.setStateInformation(wrapped.getData(), (int)wrapped.getSize());
}

// JUCE's LV2 plug-in wrapper keeps its state in one property, <plug-in URI>:StateString, whose
// value is the plug-in's block in JUCE's own base64 (MemoryBlock::toBase64Encoding, which
// needs no escaping inside a Turtle string).
juce::String StateProperty(const juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().fileOrIdentifier + ":StateString";
}

juce::MemoryBlock GetLV2PluginState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation(wrapped);
    const auto turtle = wrapped.toString();

    const auto property = "<" + StateProperty(instance) + ">";
    const auto propertyAt = turtle.indexOf(property);
    if (propertyAt < 0)
        return {};
    // The value is the first quoted string after the property. toBase64Encoding output holds no
    // quote characters, so the next quote ends it.
    const auto open = turtle.indexOfChar(propertyAt + property.length(), '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    if (close < 0)
        return {};

    juce::MemoryBlock pluginState;
    // Malformed base64 makes fromBase64Encoding fail, and the result is then empty, the same as a
    // missing property.
    if (!pluginState.fromBase64Encoding(turtle.substring(open + 1, close)))
        return {};
    return pluginState;
}

void SetLV2PluginState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    SetLV2StateText(instance, pluginState.toBase64Encoding());
}

PluginFormat FormatOf(const juce::AudioPluginInstance& instance)
{
    // Any format name other than "LV2" is handled as VST3.
    return instance.getPluginDescription().pluginFormatName == "LV2" ? PluginFormat::LV2 : PluginFormat::VST3;
}
} // namespace

juce::MemoryBlock GetVST3ComponentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation(wrapped);
    // getXmlFromBinary yields nullptr when the bytes are not JUCE's binary XML form, and that case
    // gives an empty block.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), (int)wrapped.getSize());
    if (xml == nullptr)
        return {};
    const auto* component = xml->getChildByName("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock componentState;
    if (!componentState.fromBase64Encoding(component->getAllSubText()))
        return {};
    return componentState;
}

// A preset document with nothing but the state property: the ports (the host's bypass among
// them) keep their values.
void SetLV2StateText(juce::AudioPluginInstance& instance, const juce::String& text)
{
    const auto uri = instance.getPluginDescription().fileOrIdentifier;
    juce::String turtle;
    turtle << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
           << "<" << uri << "/restoredState>\n"
           << "\ta pset:Preset ;\n"
           << "\tlv2:appliesTo <" << uri << "> ;\n"
           << "\tstate:state [\n"
           << "\t\t<" << StateProperty(instance) << "> \"" << text << "\"\n"
           << "\t] .\n";
    // The length passed is the UTF-8 byte count, not the character count, so a URI with multibyte
    // characters is not cut short.
    instance.setStateInformation(turtle.toRawUTF8(), (int)turtle.getNumBytesAsUTF8());
}

juce::MemoryBlock GetPluginState(juce::AudioPluginInstance& instance)
{
    return FormatOf(instance) == PluginFormat::VST3 ? GetVST3PluginState(instance) : GetLV2PluginState(instance);
}

void SetPluginState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    if (FormatOf(instance) == PluginFormat::VST3)
        SetVST3PluginState(instance, pluginState);
    else
        SetLV2PluginState(instance, pluginState);
}
} // namespace Hosting

/*
 * Builds each bundle's location from paths and a URI fixed at build time; the VST3 location
 * carries no URI, the LV2 one its URI.
 */
#include "BuiltPlugins.h"

namespace Hosting
{
PluginLocation BuiltVST3() { return { PluginFormat::VST3, juce::File(SORROWMILL_BUILT_VST3), {} }; }

PluginLocation BuiltLV2() { return { PluginFormat::LV2, juce::File(SORROWMILL_BUILT_LV2), SORROWMILL_BUILT_LV2_URI }; }

// Any format other than VST3 yields the LV2 bundle.
PluginLocation BuiltPlugin(PluginFormat format) { return format == PluginFormat::VST3 ? BuiltVST3() : BuiltLV2(); }
} // namespace Hosting

#pragma once

#include "PluginLoader.h"

// The plug-in bundles that this build tree produces.
namespace Hosting
{
PluginLocation BuiltVST3();
PluginLocation BuiltLV2();
PluginLocation BuiltPlugin(PluginFormat format);
} // namespace Hosting

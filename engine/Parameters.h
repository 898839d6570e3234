#pragma once

#include <array>

// The plug-in's five parameters, each described once: the processor creates them from here, the
// saved state names them from here, the audio thread falls back to their defaults, and the editor
// and the tests read their ranges here. No JUCE, so that anything can include it.

// One parameter: its ID, which is also its name, its plain range and default, and the name of its
// attribute in the saved state.
struct ParameterInfo
{
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* stateAttribute;

    constexpr float span() const { return maximum - minimum; }
};

namespace Parameters
{
inline constexpr ParameterInfo tooth{ "Tooth", -135.0f, 135.0f, 0.0f, "Tooth" };
inline constexpr ParameterInfo cage{ "Cage", 1.0f, 64.0f, 16.0f, "Cage" };
// The default is the minimum: no Aether layer.
inline constexpr ParameterInfo aether{ "Aether", 455.0f, 8008.0f, 455.0f, "Aether" };
// The saved state calls the last two by their short names.
inline constexpr ParameterInfo aetherFocus{ "Aether: Focus", 0.0f, 2.0f, 1.0f, "Focus" };
inline constexpr ParameterInfo aetherAspect{ "Aether: Aspect", 0.0f, 2.0f, 1.0f, "Aspect" };

// In index order, which is the order the host sees and the saved state writes.
inline constexpr std::array<ParameterInfo, 5> all{ tooth, cage, aether, aetherFocus, aetherAspect };
} // namespace Parameters

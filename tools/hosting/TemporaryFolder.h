#pragma once

#include <unistd.h>

#include <juce_core/juce_core.h>

namespace Hosting
{
// A free name for a new folder in the temporary directory, made of the prefix and this process's
// id: without the id, processes started at the same moment (ctest runs tests side by side) can
// pick the same free name, and one would delete the other's files.
inline juce::File TemporaryFolderName(const juce::String& prefix)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getNonexistentChildFile(prefix + "-" + juce::String(static_cast<int>(::getpid())), "");
}
} // namespace Hosting

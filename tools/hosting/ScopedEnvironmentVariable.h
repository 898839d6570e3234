#pragma once

#include <cstdlib>
#include <optional>

#include <juce_core/juce_core.h>

namespace Hosting
{
// Sets an environment variable for its lifetime and then puts back what was there before (unset
// again if it was unset).
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* nameIn, const juce::String& value) : name(nameIn)
    {
        if (const char* old = std::getenv(name))
            previous = juce::String::fromUTF8(old);
        ::setenv(name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            ::setenv(name, previous->toRawUTF8(), 1);
        else
            ::unsetenv(name);
    }

    JUCE_DECLARE_NON_COPYABLE(ScopedEnvironmentVariable)

private:
    const char* name;
    std::optional<juce::String> previous;
};
} // namespace Hosting

#pragma once

#include <clocale>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

// The locales a host process may run in, for tests that restore the same thing in each: "C", then
// "C.UTF-8" and every other UTF-8 locale the machine has (as `locale -a` lists them). Desktop
// hosts set one of the UTF-8 ones from the user's environment; a host that never calls setlocale
// stays in "C".
inline std::vector<std::string> TestLocales()
{
    std::vector<std::string> locales{ "C", "C.UTF-8" };
    juce::ChildProcess lister;
    if (lister.start("locale -a", juce::ChildProcess::wantStdOut))
    {
        for (const auto& name : juce::StringArray::fromLines(lister.readAllProcessOutput()))
        {
            const auto lower = name.trim().toLowerCase();
            if ((lower.contains("utf8") || lower.contains("utf-8")) && lower != "c.utf8" && lower != "c.utf-8")
                locales.push_back(name.trim().toStdString());
        }
    }
    return locales;
}

// Sets the process's locale (every category) while it lives, then puts back the one before.
// available() is false, and nothing changes, where the machine lacks the locale.
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale(const std::string& name)
    {
        if (const auto* current = std::setlocale(LC_ALL, nullptr))
            previous = current;
        set = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }

    ~ScopedProcessLocale()
    {
        if (set)
            std::setlocale(LC_ALL, previous.c_str());
    }

    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool available() const { return set; }

private:
    std::string previous = "C";
    bool set = false;
};

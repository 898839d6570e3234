#include "HostedPluginFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <Headless.h>

namespace
{
// JUCE's message system for the whole run, as in a host. Hosting needs it; the VST3 host also
// delivers latency changes through it.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Other tests start virtual displays of their own, in parallel with these. A display this
        // process was given (or started for itself) stays.
        Hosting::StayOffImplicitDisplay();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
} // namespace

std::unique_ptr<juce::AudioPluginInstance> HostedPluginFixture::Load(Hosting::PluginFormat format, double sampleRate,
                                                                     int blockSize)
{
    juce::String error;
    auto instance = loader.Load(Hosting::BuiltPlugin(format), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "loading the built " << Hosting::FormatName(format) << ": " << error;
    return instance;
}

void Hosting::PrintTo(PluginFormat format, std::ostream* stream) { *stream << FormatName(format); }

std::string FormatTestName(const ::testing::TestParamInfo<Hosting::PluginFormat>& info)
{
    return Hosting::FormatName(info.param).toStdString();
}

juce::AudioProcessorParameter* ParameterNamed(juce::AudioPluginInstance& instance, const juce::String& name)
{
    auto* parameter = Hosting::FindParameter(instance, name);
    if (parameter == nullptr)
        ADD_FAILURE() << "no parameter named " << name << " among "
                      << Hosting::ParameterNames(instance).joinIntoString(", ");
    return parameter;
}

void SetParameter(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    if (auto* parameter = ParameterNamed(instance, name))
        Hosting::SetPlainValue(*parameter, plainValue);
}

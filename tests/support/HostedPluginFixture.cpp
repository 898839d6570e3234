/*
 * Loads the built plug-in bundles through the fixture's loader, optionally prepares them for
 * offline rendering, and finds or sets their parameters by name. Each helper reports a problem as
 * a non-fatal test failure and hands back nullptr (or does nothing), so the caller decides whether
 * to stop with ASSERT. LoadPrepared goes through Load, so a load problem is reported once.
 */
#include "HostedPluginFixture.h"

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::Load(Hosting::PluginFormat format, double sampleRate,
                                                                  int blockSize)
{
    juce::String error;
    // The loader fills `error` only when it returns nullptr, and the failure message quotes it.
    auto instance = loader.Load(Hosting::BuiltPlugin(format), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "loading the built " << Hosting::FormatName(format) << ": " << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::LoadPrepared(Hosting::PluginFormat format, int numChannels,
                                                                          double sampleRate, int blockSize)
{
    auto instance = Load(format, sampleRate, blockSize);
    // Load has already added a failure naming the cause, so this returns without a second message.
    if (instance == nullptr)
        return nullptr;
    juce::String error;
    if (!Hosting::PrepareForOfflineRendering(*instance, numChannels, sampleRate, blockSize, error))
    {
        ADD_FAILURE() << "preparing the " << Hosting::FormatName(format) << ": " << error;
        return nullptr;
    }
    return instance;
}

void Hosting::PrintTo(PluginFormat format, std::ostream* stream) { *stream << FormatName(format); }

std::string FormatTestName(const ::testing::TestParamInfo<Hosting::PluginFormat>& info)
{
    // Each parameterised test is named after its format, as FormatName gives it.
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
    // When the name is unknown, ParameterNamed has already failed the test, so nothing is set.
    if (auto* parameter = ParameterNamed(instance, name))
        Hosting::SetPlainValue(*parameter, plainValue);
}

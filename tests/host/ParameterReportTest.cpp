#include <array>
#include <map>
#include <vector>

#include "HostTestSupport.h"

using Hosting::PluginFormat;

namespace
{
// One value for each of the five parameters, in the order of pluginParameters.
using ParameterValues = std::array<float, 5>;

constexpr ParameterValues defaultValues = [] {
    ParameterValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = pluginParameters[i].defaultValue;
    return values;
}();
constexpr ParameterValues settings = { -20.3f, 7.0f, 1234.5f, 0.3f, 1.75f };

// The plug-in's saved block holding the given values.
juce::MemoryBlock PluginStateWith(const ParameterValues& values)
{
    juce::XmlElement element("SORROWMILL_XML");
    for (size_t i = 0; i < values.size(); ++i)
        element.setAttribute(pluginParameters[i].stateAttribute, juce::String(values[i], 6));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(element, block);
    return block;
}

// What the host side of a hosted instance hears about the five parameters while it is attached:
// each value announced to the host's copy of a parameter (JUCE's LV2 hosting announces every
// patch:Set the plug-in sends; a VST3 edit reaches it too), each gesture, and each request to mark
// the project as changed.
class HostSideReports : private juce::AudioProcessorParameter::Listener, private juce::AudioProcessorListener
{
public:
    explicit HostSideReports(juce::AudioPluginInstance& instanceToWatch) : instance(instanceToWatch)
    {
        for (const auto& expected : pluginParameters)
            if (auto* parameter = ParameterNamed(instance, expected.name))
            {
                watched[parameter->getParameterIndex()] = parameter;
                parameter->addListener(this);
            }
        instance.addListener(this);
    }

    ~HostSideReports() override
    {
        instance.removeListener(this);
        for (const auto& [index, parameter] : watched)
            parameter->removeListener(this);
    }

    // Plain values announced for the named parameter, oldest first.
    std::vector<float> ValuesOf(const char* name) const
    {
        const auto found = values.find(name);
        return found == values.end() ? std::vector<float>{} : found->second;
    }

    int gestures = 0;
    int projectChanges = 0;

private:
    void parameterValueChanged(int index, float normalisedValue) override
    {
        const auto* parameter = watched.at(index);
        values[parameter->getName(1024)].push_back(Hosting::PlainValueAt(*parameter, normalisedValue));
    }
    void parameterGestureChanged(int, bool) override { ++gestures; }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++projectChanges;
    }

    juce::AudioPluginInstance& instance;
    std::map<int, juce::AudioProcessorParameter*> watched;
    std::map<juce::String, std::vector<float>> values;
};

void ExpectEveryValueReported(const HostSideReports& reports, const ParameterValues& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto* name = pluginParameters[i].name;
        SCOPED_TRACE(name);
        const auto reported = reports.ValuesOf(name);
        ASSERT_FALSE(reported.empty()) << "the host was not told the value";
        EXPECT_NEAR(reported.back(), expected[i], 1e-3);
    }
}

void ExpectHostSideValues(juce::AudioPluginInstance& instance, const ParameterValues& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(pluginParameters[i].name);
        const auto* parameter = ParameterNamed(instance, pluginParameters[i].name);
        ASSERT_NE(parameter, nullptr);
        EXPECT_NEAR(Hosting::PlainValue(*parameter), expected[i], 1e-3);
    }
}

// An LV2 host that keeps its own copy of the values learns every one of them from the plug-in
// with the first block after activation and after each restore, those that the restore left as
// they were included.
TEST_F(HostedPluginTest, LV2HostIsToldEveryValueAfterActivationAndEachRestore)
{
    const auto instance = LoadPrepared(PluginFormat::LV2, 2);
    ASSERT_NE(instance, nullptr);
    {
        SCOPED_TRACE("first block after activation");
        HostSideReports reports(*instance);
        Hosting::ProcessSilentBlock(*instance);
        ExpectEveryValueReported(reports, defaultValues);
    }

    struct Restore
    {
        const char* what;
        ParameterValues values;
    };
    const Restore restores[] = {
        { "every value changed", settings },
        { "the same state again", settings },
        { "back to the defaults", defaultValues },
        { "only Tooth changed",
          [] {
              auto values = defaultValues;
              values[0] = 45.0f;
              return values;
          }() },
    };
    for (const auto& restore : restores)
    {
        SCOPED_TRACE(restore.what);
        Hosting::SetPluginState(*instance, PluginStateWith(restore.values));
        HostSideReports reports(*instance);
        Hosting::ProcessSilentBlock(*instance);
        ExpectEveryValueReported(reports, restore.values);
        ExpectHostSideValues(*instance, restore.values);
    }
}

// A VST3 host learns restored values from the plug-in's state, not as edits: neither activating
// nor restoring the plug-in begins a gesture, announces a value other than the restored ones, or
// marks the host's project as changed.
TEST_F(HostedPluginTest, VST3ActivationAndRestoreReportNoEdits)
{
    const auto instance = LoadPrepared(PluginFormat::VST3, 2);
    ASSERT_NE(instance, nullptr);
    {
        SCOPED_TRACE("activation");
        HostSideReports reports(*instance);
        instance->releaseResources();
        instance->prepareToPlay(44100.0, 512);
        Hosting::ProcessSilentBlock(*instance);
        Hosting::FlushMessages();
        for (const auto& expected : pluginParameters)
            EXPECT_TRUE(reports.ValuesOf(expected.name).empty()) << expected.name;
        EXPECT_EQ(reports.gestures, 0);
        EXPECT_EQ(reports.projectChanges, 0);
    }
    {
        SCOPED_TRACE("restore");
        HostSideReports reports(*instance);
        Hosting::SetPluginState(*instance, PluginStateWith(settings));
        Hosting::FlushMessages();
        Hosting::ProcessSilentBlock(*instance);
        Hosting::FlushMessages();
        for (size_t i = 0; i < settings.size(); ++i)
            for (const auto value : reports.ValuesOf(pluginParameters[i].name))
                EXPECT_NEAR(value, settings[i], 1e-3) << pluginParameters[i].name;
        EXPECT_EQ(reports.gestures, 0);
        EXPECT_EQ(reports.projectChanges, 0);
        ExpectHostSideValues(*instance, settings);
    }
}
} // namespace

#include "HostTestSupport.h"

using Hosting::PluginFormat;

namespace
{
struct Setting
{
    const char* name;
    float value;
};

// Non-default values, some of them not exact in binary (a restore may change their last bits).
constexpr Setting settings[] = {
    { "Tooth", -20.3f },         { "Cage", 7.0f }, { "Aether", 1234.5f }, { "Aether: Focus", 0.3f },
    { "Aether: Aspect", 1.75f },
};

void ExpectSettings(const juce::AudioPluginInstance& instance)
{
    for (const auto& setting : settings)
    {
        SCOPED_TRACE(setting.name);
        const auto* parameter = Hosting::FindParameter(instance, setting.name);
        ASSERT_NE(parameter, nullptr);
        EXPECT_NEAR(Hosting::PlainValue(*parameter), setting.value, 1e-4);
    }
}

// The plug-in's own block: JUCE's binary XML magic number, the text's length, the text, a zero.
bool IsPluginStateBlock(const juce::MemoryBlock& block)
{
    return block.getSize() > 9 && juce::ByteOrder::littleEndianInt(block.getData()) == 0x21324356u;
}

juce::String XmlText(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, (int)block.getSize() - 9);
}

class StateTransferTest : public HostedPluginTest, public ::testing::WithParamInterface<PluginFormat>
{
};

// The state block is the plug-in's own, so a state saved through one format restores through
// either: here into the other format and into a fresh instance of the same one.
TEST_P(StateTransferTest, SavedStateRestoresInBothFormats)
{
    const auto savedFormat = GetParam();
    const auto saved = LoadPrepared(savedFormat, 2);
    ASSERT_NE(saved, nullptr);
    for (const auto& setting : settings)
        SetParameter(*saved, setting.name, setting.value);
    // The values reach an LV2 plug-in with the next block, a VST3's controller through the
    // message loop.
    Hosting::ProcessSilentBlock(*saved);
    Hosting::FlushMessages();

    const auto block = Hosting::GetPluginState(*saved);
    ASSERT_TRUE(IsPluginStateBlock(block));
    EXPECT_TRUE(XmlText(block).startsWith("<SORROWMILL_XML ")) << XmlText(block);

    for (const auto restoredFormat : { PluginFormat::VST3, PluginFormat::LV2 })
    {
        SCOPED_TRACE("restored in " + Hosting::FormatName(restoredFormat));
        const auto restored = LoadPrepared(restoredFormat, 2);
        ASSERT_NE(restored, nullptr);

        Hosting::SetPluginState(*restored, block);
        Hosting::ProcessSilentBlock(*restored);
        Hosting::FlushMessages();

        ExpectSettings(*restored);
        const auto resaved = Hosting::GetPluginState(*restored);
        EXPECT_TRUE(IsPluginStateBlock(resaved));
    }
}

// A VST3 instance that was never prepared still takes a restored state straight away.
TEST_F(HostedPluginTest, FreshVST3TakesARestoredStateWithoutProcessing)
{
    const auto saved = LoadPrepared(PluginFormat::VST3, 2);
    ASSERT_NE(saved, nullptr);
    for (const auto& setting : settings)
        SetParameter(*saved, setting.name, setting.value);
    Hosting::FlushMessages();
    const auto block = Hosting::GetPluginState(*saved);

    const auto fresh = Load(PluginFormat::VST3);
    ASSERT_NE(fresh, nullptr);
    Hosting::SetPluginState(*fresh, block);
    ExpectSettings(*fresh);
}

INSTANTIATE_TEST_SUITE_P(HostSavedIn, StateTransferTest, ::testing::Values(PluginFormat::VST3, PluginFormat::LV2),
                         FormatTestName);
} // namespace

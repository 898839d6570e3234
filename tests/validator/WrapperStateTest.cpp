// Saved states as the format wrappers carry them, through the built bundles: JUCE's VST3 wrapper
// appends a private section to the plug-in's block (eight zero bytes, a ValueTree holding the
// host's bypass, its size as a little-endian 64-bit number, "JUCEPrivateData"), and the LV2
// wrapper keeps the block as JUCE's base64 text ("size.characters"). Both are read before the
// plug-in's own check; a damaged one must change nothing, and never bring the host down.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "HostedPlugin.h"
#include "Parameters.h"

namespace Validator
{
namespace
{
constexpr const char* privateMarker = "JUCEPrivateData";

// The plug-in's block holding `text`: magic number, length, the text, a zero byte.
juce::MemoryBlock PluginBlock(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// What every row restores where it is read: Tooth 7 and Cage 3, the other values as held.
const std::string restoredText = "<SORROWMILL_XML Tooth=\"7\" Cage=\"3\"/>";

// The private section's ValueTree as JUCE writes it.
juce::MemoryBlock PrivateTree(const juce::var& bypass)
{
    juce::ValueTree tree(privateMarker);
    tree.setProperty("Bypass", bypass, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// `block`, then the private section holding `tree`, with its recorded size (the tree's own unless
// given) and the eight bytes before the tree (zero unless given).
juce::MemoryBlock WithPrivateSection(const juce::MemoryBlock& block, const juce::MemoryBlock& tree,
                                     std::optional<juce::uint64> recordedSize = std::nullopt, juce::int64 leading = 0)
{
    juce::MemoryOutputStream out;
    out.write(block.getData(), block.getSize());
    out.writeInt64(leading);
    out.write(tree.getData(), tree.getSize());
    out.writeInt64(static_cast<juce::int64>(recordedSize.value_or(tree.getSize())));
    out << privateMarker;
    return out.getMemoryBlock();
}

// A private tree `levels` deep, each level one child named "a": five bytes a level.
juce::MemoryBlock DeepTree(int levels)
{
    juce::MemoryOutputStream out;
    out.writeString(privateMarker);
    for (int level = 0; level < levels; ++level)
    {
        out.writeCompressedInt(0); // no properties
        out.writeCompressedInt(1); // one child
        out.writeString("a");
    }
    out.writeCompressedInt(0);
    out.writeCompressedInt(0);
    return out.getMemoryBlock();
}

// A private tree that announces about 2^31 children and holds none.
juce::MemoryBlock TreeWithHugeChildCount()
{
    juce::MemoryOutputStream out;
    out.writeString(privateMarker);
    out.writeCompressedInt(0);
    out.writeCompressedInt(0x7ffffff0);
    return out.getMemoryBlock();
}

// `block`, then nothing of the private section but a recorded size and the marker.
juce::MemoryBlock WithRecordedSizeOnly(const juce::MemoryBlock& block, juce::uint64 recordedSize)
{
    juce::MemoryOutputStream out;
    out.write(block.getData(), block.getSize());
    out.writeInt64(static_cast<juce::int64>(recordedSize));
    out << privateMarker;
    return out.getMemoryBlock();
}

// The values the instance holds before each row, and what they become where a row is read.
constexpr float heldTooth = 45.0f, heldCage = 7.0f;
constexpr float restoredTooth = 7.0f, restoredCage = 3.0f;

class WrapperStateTest : public WatchedPluginTest
{
protected:
    void LoadFormat(PluginFormat format)
    {
        instance = Load(format, 48000.0, 512);
        ASSERT_NE(instance, nullptr);
        Prepare(*instance, 48000.0, 512);
    }

    void Hold(bool bypassed)
    {
        SetParameter(*instance, "Tooth", heldTooth);
        SetParameter(*instance, "Cage", heldCage);
        RenderBlock(bypassed);
    }

    // JUCE's hosts switch a plug-in's bypass by the call they make for a block (processBlockBypassed
    // or processBlock). A VST3 component learns parameter changes with the block; an LV2 host
    // learns what the plug-in changed itself from the block's output.
    void RenderBlock(bool bypassed)
    {
        const auto silence = MakeSignal(Signal::Silence, 2, 64, 48000.0);
        Render(*instance, silence, { 64 }, bypassed ? juce::Range<int>(0, 64) : juce::Range<int>());
        Hosting::FlushMessages();
    }

    // A VST3 host reads the restored values back from the plug-in's controller at once. (A block
    // here would switch the bypass by the call made for it.)
    void Restore(const juce::MemoryBlock& state)
    {
        Hosting::SetPluginState(*instance, state);
        Hosting::FlushMessages();
    }

    float Plain(const char* name) { return Hosting::PlainValue(*ParameterNamed(*instance, name)); }
    bool Bypassed() { return instance->getBypassParameter()->getValue() >= 0.5f; }

    // The values and bypass after a restore: either what the row restores or what was held.
    void ExpectRestored(bool restored, std::optional<bool> bypassed)
    {
        EXPECT_NEAR(Plain("Tooth"), restored ? restoredTooth : heldTooth, 1.0e-3f);
        EXPECT_NEAR(Plain("Cage"), restored ? restoredCage : heldCage, 1.0e-3f);
        if (bypassed.has_value())
            EXPECT_EQ(Bypassed(), *bypassed);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

struct PrivateSectionCase
{
    const char* name;
    juce::MemoryBlock componentState;
    bool restored;                // the block's values are applied
    std::optional<bool> bypassed; // the bypass afterwards; nothing where it stays as held
};

std::vector<PrivateSectionCase> PrivateSectionCases()
{
    const auto block = PluginBlock(restoredText);
    const auto bypassOn = PrivateTree(true);
    const auto bypassOff = PrivateTree(false);
    const juce::uint64 wrapsToTheBlock = ~static_cast<juce::uint64>(0) - 15;
    return {
        { "the plug-in's block alone", block, true, std::nullopt },
        { "an honest section with the bypass on", WithPrivateSection(block, bypassOn), true, true },
        { "an honest section with the bypass off", WithPrivateSection(block, bypassOff), true, false },
        { "an empty section", WithPrivateSection(block, {}), true, std::nullopt },
        // A project that once crashed the host: the bytes 64 00 00 00 00 00 01 00 as the size.
        { "a size far past the block", WithRecordedSizeOnly(block, 0x0001000000000064), false, std::nullopt },
        // The section would start one byte before the block.
        { "a size one byte past the block",
          WithPrivateSection(block, bypassOn, block.getSize() + bypassOn.getSize() + 1), false, std::nullopt },
        { "a size that wraps around", WithPrivateSection(block, bypassOn, wrapsToTheBlock), false, std::nullopt },
        { "a size one byte too large", WithPrivateSection(block, bypassOn, bypassOn.getSize() + 1), false,
          std::nullopt },
        { "a size one byte too small", WithPrivateSection(block, bypassOn, bypassOn.getSize() - 1), false,
          std::nullopt },
        { "eight leading bytes that are not zero", WithPrivateSection(block, bypassOn, std::nullopt, 1), false,
          std::nullopt },
        { "the bypass as a number", WithPrivateSection(block, PrivateTree(1)), false, std::nullopt },
        { "a tree 300,000 levels deep", WithPrivateSection(block, DeepTree(300000)), false, std::nullopt },
        { "a child count near 2^31", WithPrivateSection(block, TreeWithHugeChildCount()), false, std::nullopt },
    };
}

// Each row twice, once from either bypass, so that a row that leaves the bypass alone shows it.
TEST_F(WrapperStateTest, VST3PrivateSectionIsReadOnlyWhenItIsAsTheWrapperWritesIt)
{
    LoadFormat(PluginFormat::VST3);
    for (const auto& row : PrivateSectionCases())
        for (const bool heldBypass : { false, true })
        {
            SCOPED_TRACE(std::string(row.name) + (heldBypass ? ", held bypassed" : ", held active"));
            Hold(heldBypass);
            Restore(row.componentState);
            ExpectRestored(row.restored, row.bypassed.value_or(heldBypass));
        }
}

// A state the VST3 saved itself, trailer and all, brings back the values and the bypass.
TEST_F(WrapperStateTest, VST3SavedStateRestoresTheBypass)
{
    LoadFormat(PluginFormat::VST3);
    for (const bool savedBypass : { true, false })
    {
        SCOPED_TRACE(savedBypass ? "saved bypassed" : "saved active");
        Hold(savedBypass);
        SetParameter(*instance, "Tooth", restoredTooth);
        SetParameter(*instance, "Cage", restoredCage);
        Hosting::FlushMessages();
        const auto saved = Hosting::GetVST3ComponentState(*instance);
        ASSERT_GT(saved.getSize(), 80u + std::strlen(privateMarker));

        Hold(!savedBypass);
        Restore(saved);
        ExpectRestored(true, savedBypass);
    }
}

struct StateTextCase
{
    const char* name;
    juce::String text;
    bool restored;
};

// The LV2 wrapper's state property, whose size JUCE's own decoder trusted: a negative one or one
// past an int threw std::bad_alloc out of the plug-in.
TEST_F(WrapperStateTest, LV2StateTextWithADamagedSizeChangesNothing)
{
    LoadFormat(PluginFormat::LV2);
    const auto block = PluginBlock(restoredText);
    const auto encoded = block.toBase64Encoding();
    const auto characters = encoded.fromFirstOccurrenceOf(".", false, false);
    const std::vector<StateTextCase> cases = {
        { "the text as saved", encoded, true },
        { "a size of -1", "-1.AAAA", false },
        { "the most negative int", "-2147483648.AAAA", false },
        { "a size past every integer", "99999999999999999999.AAAA", false },
        { "a size that is no number", "x1." + characters, false },
        { "no size", "." + characters, false },
        { "no dot", characters, false },
        { "a size far beyond any state", "100000000." + characters, false },
        { "a size one past the largest block read", "4097." + characters, false },
        { "the largest block read", "4096." + characters, true },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Hold(false);
        Hosting::SetLV2StateText(*instance, row.text);
        RenderBlock(false);
        ExpectRestored(row.restored, std::nullopt);
    }
}
} // namespace
} // namespace Validator

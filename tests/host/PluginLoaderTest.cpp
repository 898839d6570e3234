#include "HostTestSupport.h"

#include <ScopedEnvironmentVariable.h>
#include <TemporaryFolder.h>

namespace
{
// An install step leaves a copy of the plug-in in the user's ~/.lv2, which JUCE's LV2 format
// reads first; it must not stand in for the bundle asked for. The copy here has no binary, so
// loading it instead would fail.
TEST(HostPluginLoaderTest, LoadsTheAskedForLV2BundleOverACopyInTheUserFolder)
{
    const auto built = Hosting::BuiltLV2();
    const auto home = Hosting::TemporaryFolderName("sorrowmill-home");
    const auto installed = home.getChildFile(".lv2").getChildFile(built.bundle.getFileName());
    ASSERT_TRUE(installed.createDirectory());
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        ASSERT_TRUE(built.bundle.getChildFile(name).copyFileTo(installed.getChildFile(name)));

    {
        const Hosting::ScopedEnvironmentVariable userHome("HOME", home.getFullPathName());
        Hosting::PluginLoader loader;
        juce::String error;
        auto instance = loader.Load(built, 44100.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
            EXPECT_TRUE(Hosting::PrepareForOfflineRendering(*instance, 2, 44100.0, 512, error)) << error;
    }
    home.deleteRecursively();
}

TEST(HostPluginLoaderTest, ExplainsWhatItCannotLoad)
{
    Hosting::PluginLoader loader;
    juce::String error;

    EXPECT_EQ(loader.Load({ Hosting::PluginFormat::VST3, juce::File("/nonexistent/Sorrowmill.vst3"), {} }, 44100.0, 512,
                          error),
              nullptr);
    EXPECT_EQ(error, "no VST3 bundle at /nonexistent/Sorrowmill.vst3");

    auto wrongUri = Hosting::BuiltLV2();
    wrongUri.lv2Uri = "urn:example:none";
    EXPECT_EQ(loader.Load(wrongUri, 44100.0, 512, error), nullptr);
    EXPECT_TRUE(error.contains("with URI <urn:example:none>")) << error;

    // A folder that holds no VST3 module.
    EXPECT_EQ(loader.Load({ Hosting::PluginFormat::VST3, Hosting::BuiltLV2().bundle, {} }, 44100.0, 512, error),
              nullptr);
    EXPECT_TRUE(error.startsWith("no VST3 plug-in found in")) << error;
}
} // namespace

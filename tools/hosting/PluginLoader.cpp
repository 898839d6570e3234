#include "PluginLoader.h"

#include "ScopedEnvironmentVariable.h"
#include "TemporaryFolder.h"

namespace Hosting
{
namespace
{
// Bundles other than ours, in the given folders, whose manifest declares the URI.
juce::StringArray RivalLV2Bundles(const juce::Array<juce::File>& folders, const juce::File& bundle,
                                  const juce::String& uri)
{
    juce::StringArray rivals;
    for (const auto& folder : folders)
        for (const auto& candidate : folder.findChildFiles(juce::File::findDirectories, false, "*.lv2"))
            if (candidate != bundle
                && candidate.getChildFile("manifest.ttl").loadFileAsString().contains("<" + uri + ">"))
                rivals.add(candidate.getFullPathName());
    return rivals;
}
} // namespace

juce::String FormatName(PluginFormat format) { return format == PluginFormat::VST3 ? "VST3" : "LV2"; }

PluginLoader::PluginLoader()
{
    formatManager.addFormat(new juce::VST3PluginFormat());

    // An LV2 host takes the first bundle it meets for a URI, and JUCE's LV2 format loads the
    // standard folders as it is made, the user's ~/.lv2 first: a copy of the plug-in installed
    // there would stand in for the bundle we are asked to load. So the format is made while HOME
    // names an empty folder; bundles are added later by explicit search only (see Describe).
    const auto emptyHome = TemporaryFolderName("sorrowmill-host-home");
    emptyHome.createDirectory();
    {
        const ScopedEnvironmentVariable home("HOME", emptyHome.getFullPathName());
        auto* lv2 = new juce::LV2PluginFormat();
        formatManager.addFormat(lv2);
        const auto folders = lv2->getDefaultLocationsToSearch();
        for (int i = 0; i < folders.getNumPaths(); ++i)
            lv2FoldersLoadedFirst.add(folders[i]);
    }
    emptyHome.deleteRecursively();
}

juce::AudioPluginFormat* PluginLoader::FindFormat(PluginFormat format) const
{
    for (auto* candidate : formatManager.getFormats())
        if (candidate->getName() == FormatName(format))
            return candidate;
    return nullptr;
}

bool PluginLoader::Describe(const PluginLocation& location, juce::PluginDescription& description, juce::String& error)
{
    auto* format = FindFormat(location.format);
    if (format == nullptr)
    {
        error = "this build cannot host " + FormatName(location.format) + " plug-ins";
        return false;
    }

    if (!location.bundle.isDirectory())
    {
        error = "no " + FormatName(location.format) + " bundle at " + location.bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    if (location.format == PluginFormat::VST3)
    {
        format->findAllTypesForFile(types, location.bundle.getFullPathName());
    }
    else
    {
        if (location.lv2Uri.isEmpty())
        {
            error = "an LV2 plug-in needs its URI as well as its bundle";
            return false;
        }

        // A system-wide installation still comes first.
        const auto rivals = RivalLV2Bundles(lv2FoldersLoadedFirst, location.bundle, location.lv2Uri);
        if (!rivals.isEmpty())
        {
            error = "<" + location.lv2Uri + "> is also installed in " + rivals.joinIntoString(", ")
                    + ", which an LV2 host loads in place of " + location.bundle.getFullPathName();
            return false;
        }

        // JUCE's LV2 host ignores LV2_PATH: the bundle's folder has to be searched explicitly,
        // once (a second search reloads every bundle in it).
        const auto folder = location.bundle.getParentDirectory().getFullPathName();
        if (!searchedLV2Folders.contains(folder))
        {
            format->searchPathsForPlugins(juce::FileSearchPath(folder), true, false);
            searchedLV2Folders.add(folder);
        }
        format->findAllTypesForFile(types, location.lv2Uri);
    }

    if (types.isEmpty())
    {
        error = "no " + FormatName(location.format) + " plug-in found in " + location.bundle.getFullPathName();
        if (location.format == PluginFormat::LV2)
            error << " with URI <" << location.lv2Uri << ">";
        return false;
    }

    description = *types.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::Load(const PluginLocation& location, double sampleRate,
                                                              int blockSize, juce::String& error)
{
    juce::PluginDescription description;
    if (!Describe(location, description, error))
        return nullptr;

    auto instance = formatManager.createPluginInstance(description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the " + FormatName(location.format) + " plug-in in " + location.bundle.getFullPathName()
                + " could not be instantiated";
    return instance;
}
} // namespace Hosting

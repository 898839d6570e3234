/*
 * Turns sorrowmill-render's arguments into a RenderCommand and builds its help text.
 * ParseRenderCommand walks the arguments once. Anything without a leading dash, a lone dash, or
 * anything after "--" is collected as a file. Each known option sets its field, and options that
 * take a value consume the next argument through takeValue. The first malformed item stops parsing
 * with a message. Numbers go through ParseNumber, and relative paths are resolved against the
 * working directory at parse time.
 */
#include "RenderCommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <BuiltPlugins.h>

namespace
{
// The whole text as a finite number, nothing before or after it.
bool ParseNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const char* begin = trimmed.toRawUTF8();
    char* end = nullptr;
    // strtod sets errno only on a range error, so errno is cleared first. For example, "1e999"
    // leaves ERANGE and is rejected.
    errno = 0;
    value = std::strtod(begin, &end);
    // "12abc" leaves end at 'a' and fails. "inf" parses fully but fails isfinite.
    return errno == 0 && end != begin && *end == '\0' && std::isfinite(value);
}
} // namespace

juce::String RenderUsage()
{
    // The default bundle paths are shown so the help text names the exact files a run without
    // --plugin loads.
    const auto vst3 = Hosting::BuiltVST3();
    const auto lv2 = Hosting::BuiltLV2();
    juce::String usage;
    usage << "Usage: sorrowmill-render [options] INPUT.wav OUTPUT.wav\n"
          << "\n"
          << "Runs a mono or stereo WAV file through the built Sorrowmill plug-in, offline, the way a\n"
          << "DAW bounces a track, and writes the result as a 32-bit float WAV file with the input's\n"
          << "channels, sample rate and length.\n"
          << "\n"
          << "Options:\n"
          << "  --format vst3|lv2         plug-in format to host (default vst3; the LV2 is stereo only)\n"
          << "  --plugin PATH             the .vst3 bundle or .lv2 bundle folder to load; by default\n"
          << "                            the bundles of the build that made this tool:\n"
          << "                              " << vst3.bundle.getFullPathName() << "\n"
          << "                              " << lv2.bundle.getFullPathName() << "\n"
          << "  --lv2-uri URI             the LV2 plug-in's URI (default " << lv2.lv2Uri << ")\n"
          << "  --set NAME=VALUE          set a parameter, by name or ID, to a plain value before\n"
          << "                            rendering; repeatable. Example: --set Tooth=45\n"
          << "                            --set \"Aether: Focus\"=1.5\n"
          << "  --block N                 host block size in samples, 1 to " << maximumBlockSize << " (default 512)\n"
          << "  --bypass                  bypass the plug-in (host bypass) for the whole file\n"
          << "  --bypass-range START:END  host bypass for the blocks that start between START and END\n"
          << "                            seconds (START included, END not)\n"
          << "  --compensate-latency      drop the plug-in's reported latency from the start of the\n"
          << "                            output and feed as many zeros after the input, so that the\n"
          << "                            output lines up with the input (default: no compensation)\n"
          << "  -h, --help                show this text\n"
          << "\n"
          << "The tool prints the plug-in, the input and the reported latency on standard output.\n"
          << "\n"
          << "Exit status: 0 rendered; 1 bad command line or parameter setting; 2 the input could not\n"
          << "be read or the output written; 3 the plug-in could not be loaded or prepared.\n";
    return usage;
}

bool ParseRenderCommand(const juce::StringArray& arguments, RenderCommand& command, juce::String& error)
{
    juce::StringArray files;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" counts as a file name. A file whose name starts with a dash has to come after
        // "--".
        if (optionsEnded || !argument.startsWith("-") || argument == "-")
        {
            files.add(argument);
            continue;
        }

        // Options that take a value read it from the next argument.
        const auto takeValue = [&](juce::String& value) {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            // The pre-increment skips the value, so a value such as "-3" is never taken for an
            // option.
            value = arguments[++i];
            return true;
        };

        juce::String value;
        if (argument == "--")
        {
            optionsEnded = true;
        }
        else if (argument == "-h" || argument == "--help")
        {
            // Parsing goes on after --help, so a later unknown option still fails the command.
            command.help = true;
        }
        else if (argument == "--format")
        {
            if (!takeValue(value))
                return false;
            // The format name is matched without regard to case, so "LV2" and "lv2" are both
            // accepted.
            if (value.equalsIgnoreCase("vst3"))
                command.format = Hosting::PluginFormat::VST3;
            else if (value.equalsIgnoreCase("lv2"))
                command.format = Hosting::PluginFormat::LV2;
            else
            {
                error = "unknown format \"" + value + "\": use vst3 or lv2";
                return false;
            }
        }
        else if (argument == "--plugin")
        {
            if (!takeValue(value))
                return false;
            // A relative path is resolved now, against the directory the tool was started in.
            command.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
        else if (argument == "--lv2-uri")
        {
            if (!takeValue(value))
                return false;
            command.lv2Uri = value;
        }
        else if (argument == "--set")
        {
            if (!takeValue(value))
                return false;
            // The last '=' splits name from value, so "a=b=2" sets "a=b" to 2. equals of -1 (no
            // '=') and 0 (empty name) are both rejected below.
            const auto equals = value.lastIndexOfChar('=');
            const auto name = value.substring(0, equals);
            double number = 0.0;
            if (equals <= 0 || !ParseNumber(value.substring(equals + 1), number))
            {
                error = "--set takes NAME=VALUE with a finite number, not \"" + value + "\"";
                return false;
            }
            // Settings are kept in command-line order, and a repeated name is applied again later.
            command.parameters.emplace_back(name, number);
        }
        else if (argument == "--block")
        {
            if (!takeValue(value))
                return false;
            double number = 0.0;
            // Whole-number checks run on the parsed double, so "512.0" and "1e3" are accepted as
            // 512 and 1000.
            if (!ParseNumber(value, number) || number != std::floor(number) || number < 1 || number > maximumBlockSize)
            {
                error = "--block takes a whole number of samples from 1 to " + juce::String(maximumBlockSize)
                        + ", not \"" + value + "\"";
                return false;
            }
            command.blockSize = (int)number;
        }
        else if (argument == "--bypass")
        {
            command.bypassAll = true;
        }
        else if (argument == "--bypass-range")
        {
            if (!takeValue(value))
                return false;
            double start = 0.0, end = 0.0;
            // The split is at the first ':', so "1:2:3" leaves "2:3" as END, which fails
            // ParseNumber.
            if (!value.containsChar(':') || !ParseNumber(value.upToFirstOccurrenceOf(":", false, false), start)
                || !ParseNumber(value.fromFirstOccurrenceOf(":", false, false), end) || start < 0.0 || end <= start)
            {
                error = "--bypass-range takes START:END in seconds with 0 <= START < END, not \"" + value + "\"";
                return false;
            }
            // A later --bypass-range replaces an earlier one. --bypass, when also given, takes
            // precedence when the settings are built.
            command.bypassSeconds = std::make_pair(start, end);
        }
        else if (argument == "--compensate-latency")
        {
            command.compensateLatency = true;
        }
        else
        {
            error = "unknown option " + argument;
            return false;
        }
    }

    // With help asked for, the file count is not checked.
    if (command.help)
        return true;

    if (files.size() != 2)
    {
        error = files.size() < 2 ? "an input and an output file are needed"
                                 : "too many files: " + files.joinIntoString(" ");
        return false;
    }
    // Files are resolved like --plugin, against the working directory.
    command.input = juce::File::getCurrentWorkingDirectory().getChildFile(files[0]);
    command.output = juce::File::getCurrentWorkingDirectory().getChildFile(files[1]);
    return true;
}

#include "WavFiles.h"

#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

namespace Hosting
{
bool WriteFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    juce::TemporaryFile temporary(file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write a 32-bit float WAV file at " + juce::String(sampleRate) + " Hz";
            return false;
        }
        stream.release(); // now owned by the writer
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()) || !writer->flush())
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the rendered file into place at " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace Hosting

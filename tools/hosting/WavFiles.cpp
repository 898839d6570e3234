/*
 * Writes and reads WAV files through JUCE's WavAudioFormat and reports each failure as text in the
 * caller's error string. WriteFloatWav streams into a TemporaryFile beside the target and replaces
 * the target only after the writer has flushed. ReadWav loads the whole file into one buffer sized
 * from the reader's length.
 */
#include "WavFiles.h"

#include <limits>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

namespace Hosting
{
bool WriteFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   juce::String& error)
{
    juce::TemporaryFile temporary(file);
    {
        // The inner block ends the writer's life, and with it the stream, before the temporary
        // file is moved over the target.
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write a 32-bit float WAV file at " + juce::String(sampleRate) + " Hz";
            return false;
        }
        // The stream is released only once the writer exists. When createWriterFor fails, the
        // unique_ptr still owns the stream and frees it.
        stream.release(); // now owned by the writer
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()) || !writer->flush())
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    // On any early return the TemporaryFile deletes its file, so the target is left as it was.
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the rendered file into place at " + file.getFullPathName();
        return false;
    }
    return true;
}

bool ReadWav(const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error,
             WavSampleFormat* sampleFormat)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
    {
        error = file.getFullPathName() + " is not a WAV file that can be read";
        return false;
    }
    // Both setSize and read take int sample counts, so longer files are refused here rather than
    // truncated.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too long to read in one piece";
        return false;
    }
    audio.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
    // Both of the trailing true arguments make the reader fill the buffer's channels from the
    // file's own channels.
    if (!reader->read(&audio, 0, audio.getNumSamples(), 0, true, true))
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return false;
    }
    sampleRate = reader->sampleRate;
    // The format is reported only after a full successful read.
    if (sampleFormat != nullptr)
        *sampleFormat = { reader->bitsPerSample, reader->usesFloatingPointData };
    return true;
}
} // namespace Hosting

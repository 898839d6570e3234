#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Hosting
{
// Writes the audio as a 32-bit float WAV file. It is written next to the target and moved into
// place once complete, so that a failure never leaves half a file (and the target may be the file
// the audio was read from). False, with the reason in `error`, on failure.
bool WriteFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   juce::String& error);

// How a WAV file stores its samples.
struct WavSampleFormat
{
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
};

// Reads every channel and sample of a WAV file, of any sample format, as floats (32-bit float files
// exactly as stored), and, where asked, how the file stores them. False, with the reason in
// `error`, when the file cannot be opened or read.
bool ReadWav(const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error,
             WavSampleFormat* sampleFormat = nullptr);
} // namespace Hosting

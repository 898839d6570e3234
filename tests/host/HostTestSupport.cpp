/*
 * Fits the output as a scaled, delayed copy of the input. One pass over every channel and sample
 * sums output × delayed input and delayed input squared, which gives the least-squares gain. A
 * second pass takes the largest absolute residual.
 */
#include "HostTestSupport.h"

#include <cmath>

DelayedCopyFit FitDelayedCopy(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
{
    const auto delayed = [&](int channel, int i) {
        return i >= delay && i - delay < input.getNumSamples() ? (double)input.getSample(channel, i - delay) : 0.0;
    };

    double crossEnergy = 0.0, inputEnergy = 0.0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            crossEnergy += output.getSample(channel, i) * delayed(channel, i);
            inputEnergy += delayed(channel, i) * delayed(channel, i);
        }

    DelayedCopyFit fit;
    // Zero input energy, as when the delay reaches past the input's end, gives gain 0, so the
    // difference is then the output's own peak.
    fit.gain = inputEnergy > 0.0 ? crossEnergy / inputEnergy : 0.0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            fit.largestDifference = std::max(fit.largestDifference,
                                             std::abs(output.getSample(channel, i) - fit.gain * delayed(channel, i)));
    return fit;
}

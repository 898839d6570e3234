/*
 * Supplies a minimal processor with two float parameters built from Parameters::tooth and
 * Parameters::cage, and a listener that records what a host would receive from one parameter.
 * Tests attach a HostLog to a parameter of the processor and read back the ordered events or count
 * them by kind.
 */
#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "InertProcessor.h"
#include "Parameters.h"

// A processor that holds nothing but two parameters shaped like the plug-in's Tooth and Cage.
class KnobTestProcessor : public InertProcessor<>
{
public:
    KnobTestProcessor()
    {
        // addParameter takes ownership; the raw pointers stay valid for the processor's lifetime.
        addParameter(tooth = MakeParameter(Parameters::tooth));
        addParameter(cage = MakeParameter(Parameters::cage));
    }

    const juce::String getName() const override { return "KnobTest"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;

    juce::AudioParameterFloat* tooth = nullptr;
    juce::AudioParameterFloat* cage = nullptr;

private:
    static juce::AudioParameterFloat* MakeParameter(const ParameterInfo& info)
    {
        // Parameter ID version 1, range from the info's minimum to maximum, default from its
        // defaultValue.
        return new juce::AudioParameterFloat(juce::ParameterID{ info.name, 1 }, info.name,
                                             juce::NormalisableRange<float>(info.minimum, info.maximum),
                                             info.defaultValue);
    }
};

// What the host hears from one parameter: gesture begin and end, and normalised value changes.
class HostLog : public juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        end,
        value
    };

    struct Event
    {
        Kind kind;
        float value;
    };

    void parameterValueChanged(int, float newValue) override { events.push_back({ Kind::value, newValue }); }
    void parameterGestureChanged(int, bool starting) override
    {
        // Gesture events carry no value, so 0 is stored.
        events.push_back({ starting ? Kind::begin : Kind::end, 0.0f });
    }

    int Count(Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<Event> events;
};

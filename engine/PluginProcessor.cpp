#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "StateBlock.h"

#include <cmath>

namespace
{
juce::AudioParameterFloat* makeParameter(const char* id, float minimum, float maximum, float defaultValue)
{
    return new juce::AudioParameterFloat(juce::ParameterID{ id, 1 }, id,
                                         juce::NormalisableRange<float>(minimum, maximum), defaultValue);
}
} // namespace

SorrowmillAudioProcessor::SorrowmillAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    toothParam = makeParameter("Tooth", -135.0f, 135.0f, 0.0f);
    addParameter(toothParam);
    cageParam = makeParameter("Cage", 1.0f, 64.0f, 16.0f);
    addParameter(cageParam);
    aetherParam = makeParameter("Aether", 455.0f, 8008.0f, 455.0f);
    addParameter(aetherParam);
    aetherFocusParam = makeParameter("Aether: Focus", 0.0f, 2.0f, 1.0f);
    addParameter(aetherFocusParam);
    aetherAspectParam = makeParameter("Aether: Aspect", 0.0f, 2.0f, 1.0f);
    addParameter(aetherAspectParam);
}

SorrowmillAudioProcessor::~SorrowmillAudioProcessor() = default;

const juce::String SorrowmillAudioProcessor::getName() const { return "Sorrowmill"; }

void SorrowmillAudioProcessor::prepareToPlay(double, int) { setLatencySamples(0); }

void SorrowmillAudioProcessor::releaseResources() {}

void SorrowmillAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, BypassState::Active);
}

void SorrowmillAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, BypassState::Bypassed);
}

void SorrowmillAudioProcessor::processBlockInternal(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, BypassState)
{
    const int numSamples = buffer.getNumSamples();
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, numSamples);
}

double SorrowmillAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorrowmillAudioProcessor::acceptsMidi() const { return false; }
bool SorrowmillAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* SorrowmillAudioProcessor::createEditor() { return new SorrowmillAudioProcessorEditor(*this); }
bool SorrowmillAudioProcessor::hasEditor() const { return true; }

int SorrowmillAudioProcessor::getNumPrograms() { return 1; }
int SorrowmillAudioProcessor::getCurrentProgram() { return 0; }
void SorrowmillAudioProcessor::setCurrentProgram(int) {}
const juce::String SorrowmillAudioProcessor::getProgramName(int) { return {}; }
void SorrowmillAudioProcessor::changeProgramName(int, const juce::String&) {}

namespace
{
struct StateAttribute
{
    const char* name;
    juce::AudioParameterFloat* SorrowmillAudioProcessor::*parameter;
};

// Attribute order of the saved element; the last two use short names, not the parameter IDs.
constexpr StateAttribute stateAttributes[] = {
    { "Tooth", &SorrowmillAudioProcessor::toothParam },
    { "Cage", &SorrowmillAudioProcessor::cageParam },
    { "Aether", &SorrowmillAudioProcessor::aetherParam },
    { "Focus", &SorrowmillAudioProcessor::aetherFocusParam },
    { "Aspect", &SorrowmillAudioProcessor::aetherAspectParam },
};

constexpr const char* stateTag = "SORROWMILL_XML";
} // namespace

void SorrowmillAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement element(stateTag);
    for (const auto& attribute : stateAttributes)
        element.setAttribute(attribute.name, StateBlock::FormatValue(static_cast<double>((this->*attribute.parameter)->get())));
    StateBlock::WriteXml(element, destData);
}

void SorrowmillAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto element = getXmlFromBinary(data, sizeInBytes);
    if (element == nullptr || !element->hasTagName(stateTag))
        return;

    // A missing attribute reads as 0. A value that is not finite never reaches its parameter;
    // anything else is assigned, and the parameter limits it to its range.
    for (const auto& attribute : stateAttributes)
    {
        const auto value = static_cast<float>(element->getDoubleAttribute(attribute.name, 0.0));
        if (std::isfinite(value))
            *(this->*attribute.parameter) = value;
    }
}

bool SorrowmillAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new SorrowmillAudioProcessor(); }

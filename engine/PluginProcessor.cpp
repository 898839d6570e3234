#include "PluginProcessor.h"

#include "DelayLine.h"
#include "IPPWrapper.h"
#include "PVOCRotate.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "StateBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Gain on the main rotator's output: -3.49 dB.
const float SCALE_ROTATOR_OUTPUT = 0.66911381f;
// Output trim after the limiter: -0.01 dB.
const float FUCK_THIS_ENTIRE_INDUSTRY = 0.99884939f;

constexpr unsigned rotatorFrameSize = 4096;
constexpr unsigned rotatorOverlap = 4;
constexpr unsigned limiterRingSize = 128;
constexpr unsigned dryDelayCapacity = 32768;

// Host sample rates outside 1 Hz to 768 kHz are taken at the nearest edge (a rate that is not a
// positive number as 44.1 kHz), so that every derived sample count stays a sensible integer.
double ChainSampleRate(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return 44100.0;
    return std::clamp(sampleRate, 1.0, 768000.0);
}

// A parameter's plain value as the audio thread reads it; a NaN (which a host can push through a
// normalised value) reads as the parameter's default.
float ReadParameter(const juce::AudioParameterFloat* parameter, const ParameterInfo& info)
{
    const float value = parameter->get();
    return std::isnan(value) ? info.defaultValue : value;
}

struct ToothSetting
{
    float ratio;
    float amount;
};

// Tooth's range maps linearly to the ratio 0.25..1 below its centre and 1..4 above it. The dry
// signal fades in only within |t| < 1, and it is all that is heard below |t| = 0.5.
ToothSetting MapTooth(float t)
{
    const float quotient = (t - Parameters::tooth.minimum) / Parameters::tooth.span();
    const float n = (quotient + quotient) - 1.0f;
    const float ratio = n < 0.0f ? (n + 1.0f) * 0.75f + 0.25f : n * 3.0f + 1.0f;

    float amount = 1.0f;
    if (!(t >= 1.0f || t <= -1.0f))
    {
        const float magnitude = std::fabs(t);
        const float excess = magnitude - 0.5f;
        amount = magnitude < 0.5f ? 0.0f : excess + excess;
    }
    return { ratio, amount };
}

// A sample that is not a finite number becomes 0; everything else, -0 included, stays as it is.
inline float FiniteOrZero(float x) { return std::fabs(x) <= std::numeric_limits<float>::max() ? x : 0.0f; }

void ZeroNonFinite(int n, float* x)
{
    for (int i = 0; i < n; ++i)
        x[i] = FiniteOrZero(x[i]);
}

// The chain's objects as prepareToPlay builds them for each channel.
std::shared_ptr<PVOC::Rotate> MakeRotator(unsigned sampleRate)
{
    return std::make_shared<PVOC::Rotate>(rotatorFrameSize, sampleRate, rotatorOverlap);
}

// An Aether delay line: it glides to each new delay with a time constant of glideTime samples.
std::shared_ptr<FractionalDelay> MakeAetherDelay(int capacity, int glideTime)
{
    auto line = std::make_shared<FractionalDelay>(capacity);
    line->delaySmoother.coef = OnePoleCoefficient(glideTime);
    return line;
}

// A dry copy's delay line, holding `delay` samples from the start.
std::shared_ptr<BasicDelay> MakeDryDelay(int delay)
{
    auto line = std::make_shared<BasicDelay>(dryDelayCapacity);
    line->delaySmoother.coef = 0.63212055f; // 1 - 1/e
    line->SetDelayNow(delay);
    return line;
}

// A smoother with a time constant of `time` samples that takes its next target at once; the
// target it has stays.
void PrepareSmoother(OnePoleSmoother& smoother, int time)
{
    smoother.coef = OnePoleCoefficient(time);
    smoother.SnapToTarget();
}

// Sets the rotator to `ratio` within `cage` bands and turns n samples in place.
void RunRotator(PVOC::Rotate& rotator, float ratio, float cage, int n, float* samples)
{
    rotator.ratio = ratio;
    rotator.cage = cage;
    rotator.Process(static_cast<unsigned>(n), samples);
}

// Calls body(i, value) for i = 0..n-1 with the smoother's next value. A smoother that has settled
// returns the same value for the whole block, so the loop then runs on a constant and vectorises.
template <typename Body>
void ForEachSmoothed(OnePoleSmoother& smoother, int n, Body&& body)
{
    if (n > 0 && smoother.current == smoother.target)
    {
        smoother.snap = false;
        const float value = smoother.current;
        for (int i = 0; i < n; ++i)
            body(i, value);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            body(i, smoother.Next());
    }
}

juce::AudioParameterFloat* makeParameter(const ParameterInfo& info)
{
    return new juce::AudioParameterFloat(juce::ParameterID{ info.name, 1 }, info.name,
                                         juce::NormalisableRange<float>(info.minimum, info.maximum), info.defaultValue);
}

// Each parameter's member, in index order: the constructor creates them in this order, and the
// saved state writes their attributes in it.
struct ParameterMember
{
    const ParameterInfo& info;
    juce::AudioParameterFloat* SorrowmillAudioProcessor::*parameter;
};

constexpr ParameterMember parameterMembers[] = {
    { Parameters::tooth, &SorrowmillAudioProcessor::toothParam },
    { Parameters::cage, &SorrowmillAudioProcessor::cageParam },
    { Parameters::aether, &SorrowmillAudioProcessor::aetherParam },
    { Parameters::aetherFocus, &SorrowmillAudioProcessor::aetherFocusParam },
    { Parameters::aetherAspect, &SorrowmillAudioProcessor::aetherAspectParam },
};
} // namespace

SorrowmillAudioProcessor::SorrowmillAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    for (const auto& member : parameterMembers)
    {
        this->*member.parameter = makeParameter(member.info);
        addParameter(this->*member.parameter);
    }
}

SorrowmillAudioProcessor::~SorrowmillAudioProcessor() = default;

const juce::String SorrowmillAudioProcessor::getName() const { return "Sorrowmill"; }

void SorrowmillAudioProcessor::prepareToPlay(double hostSampleRate, int samplesPerBlock)
{
    const double sampleRate = ChainSampleRate(hostSampleRate);

    // Times in seconds become whole sample counts once, here; the float factors are widened first.
    const auto rotatorRate = static_cast<unsigned>(static_cast<int64_t>(sampleRate));
    const auto aetherCapacity = static_cast<int>(3.0 * sampleRate);
    const auto glideTime = static_cast<int>(sampleRate * static_cast<double>(0.333f));
    const auto shortTime = static_cast<int>(sampleRate * static_cast<double>(0.01f));
    const auto toothTime = static_cast<int>(sampleRate * static_cast<double>(0.2f));

    int latency = 0;
    for (size_t c = 0; c < 2; ++c)
    {
        mainRotators[c] = MakeRotator(rotatorRate);
        upRotators[c] = MakeRotator(rotatorRate);
        downRotators[c] = MakeRotator(rotatorRate);

        aetherUpDelays[c] = MakeAetherDelay(aetherCapacity, glideTime);
        aetherDownDelays[c] = MakeAetherDelay(aetherCapacity, glideTime);

        PrepareSmoother(aetherLevelSmoothers[c], shortTime);
        PrepareSmoother(toothMixSmoothers[c], toothTime);
        PrepareSmoother(bypassSmoothers[c], shortTime);

        limiters[c] = std::make_shared<Limiter>(sampleRate, limiterRingSize);
        limiters[c]->Reset();

        // The rotator delays by a frame plus a hop; the limiter adds its look-ahead. The Tooth's dry
        // copy lines up with the rotated signal, the bypass's with the limited one.
        const auto& rotator = *mainRotators[c];
        const int rotatorLatency = static_cast<int>(static_cast<float>(rotator.fftSize) + rotator.hopSizeFloat);
        const int limiterLatency = static_cast<int>(limiters[c]->EffectiveLookahead());
        toothDryDelays[c] = MakeDryDelay(rotatorLatency);
        bypassDryDelays[c] = MakeDryDelay(limiterLatency + rotatorLatency);

        if (c == 0)
            latency = limiterLatency + rotatorLatency;
    }

    const auto scratchSize = static_cast<size_t>(std::max(samplesPerBlock, 1));
    aetherUpScratch.resize(scratchSize, 0.0f);
    aetherDownScratch.resize(scratchSize, 0.0f);
    toothDryScratch.resize(scratchSize, 0.0f);
    // One stretch per channel: the bypass crossfade runs after the limiters of both channels.
    bypassDryScratch.resize(2 * scratchSize, 0.0f);

    setLatencySamples(latency);
    announceParameterValuesToLV2Host();
}

void SorrowmillAudioProcessor::releaseResources() {}

void SorrowmillAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, BypassState::Active);
}

void SorrowmillAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal(buffer, midi, BypassState::Bypassed);
}

void SorrowmillAudioProcessor::processBlockInternal(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&,
                                                    BypassState state)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();

    for (int channel = ins; channel < outs; ++channel)
        buffer.clear(channel, 0, numSamples);

    if (ins < 1)
        return;

    // Nothing to run on before the first prepareToPlay: stay silent.
    if (mainRotators[0] == nullptr)
    {
        buffer.clear();
        return;
    }

    // The parameters are read once a block, so that both channels follow the same values.
    const auto tooth = MapTooth(ReadParameter(toothParam, Parameters::tooth));
    // Aether's place in its range, 0 to 1.
    const float a = (ReadParameter(aetherParam, Parameters::aether) - Parameters::aether.minimum)
                    / Parameters::aether.span();
    const double sampleRate = ChainSampleRate(getSampleRate());
    BlockSettings settings;
    settings.ratio = tooth.ratio;
    settings.toothAmount = tooth.amount;
    settings.cage = ReadParameter(cageParam, Parameters::cage);
    settings.aetherDelay = (ReadParameter(aetherAspectParam, Parameters::aetherAspect) * a)
                               * static_cast<float>(sampleRate * 0.24)
                           + static_cast<float>(sampleRate * 0.01);
    settings.aetherShift = (ReadParameter(aetherFocusParam, Parameters::aetherFocus) * a) * 0.25f;
    settings.aetherLevel = std::atan(a * 10.0f) * 0.86956525f;
    settings.bypass = state == BypassState::Active ? 0.0f : 1.0f;

    // A block longer than the scratch buffers or than a rotator can take in one call runs as a
    // series of shorter blocks; the stream is the same as if the host had sent them.
    const int maxPiece = static_cast<int>(std::min<size_t>(toothDryScratch.size(), mainRotators[0]->MaxBlockSize()));
    const int channels = std::min(ins, 2);
    int start = 0;
    do
    {
        const int piece = std::min(numSamples - start, maxPiece);
        float* left = buffer.getWritePointer(0, start);
        float* right = channels > 1 ? buffer.getWritePointer(1, start) : nullptr;
        processChannel(0, left, piece, settings);
        if (right != nullptr)
            processChannel(1, right, piece, settings);
        limitTrimAndBypass(left, right, piece, settings.bypass);
        start += piece;
    } while (start < numSamples);
}

// The road of one block through one channel up to the limiter, which limitTrimAndBypass then runs
// for both channels at once.
void SorrowmillAudioProcessor::processChannel(size_t c, float* x, int n, const BlockSettings& settings)
{
    splitInput(c, x, n);
    mixTooth(c, x, n, settings);
    addAetherLayer(c, x, n, settings);
}

// Copies the input for the bypass, the Aether layer and the Tooth's dry side, and delays the two dry
// copies so that each lines up with the signal it is crossfaded with. The bypass copy keeps the
// input as it came. Everything else takes a sample that is not a finite number as 0, so no
// rotator, delay line or limiter ever holds one.
void SorrowmillAudioProcessor::splitInput(size_t c, float* x, int n)
{
    float* bypassDry = bypassDryOf(c);
    IPP::Copy(n, x, bypassDry);
    ZeroNonFinite(n, x);
    IPP::Copy(n, x, aetherUpScratch.data());
    IPP::Copy(n, x, aetherDownScratch.data());
    IPP::Copy(n, x, toothDryScratch.data());

    toothDryDelays[c]->ProcessInPlace(n, toothDryScratch.data());
    bypassDryDelays[c]->ProcessInPlace(n, bypassDry);
}

// Tooth: the main rotator, scaled, crossfaded with the dry copy delayed by the rotator latency.
void SorrowmillAudioProcessor::mixTooth(size_t c, float* x, int n, const BlockSettings& settings)
{
    toothMixSmoothers[c].SetTarget(settings.toothAmount);

    RunRotator(*mainRotators[c], settings.ratio, settings.cage, n, x);
    IPP::MulConstantInPlace(n, x, SCALE_ROTATOR_OUTPUT);

    const float* toothDry = toothDryScratch.data();
    ForEachSmoothed(toothMixSmoothers[c], n, [=](int i, float m) { x[i] = (1.0f - m) * toothDry[i] + m * x[i]; });
}

// Aether: two copies delayed by d and 2d, turned above and below the Tooth ratio, added at the
// Aether level. A mix that overflowed to a non-finite value reaches the limiter as 0.
void SorrowmillAudioProcessor::addAetherLayer(size_t c, float* x, int n, const BlockSettings& settings)
{
    float* up = aetherUpScratch.data();
    float* down = aetherDownScratch.data();

    const float d = settings.aetherDelay;
    aetherUpDelays[c]->SetDelay(d);
    aetherDownDelays[c]->SetDelay(d + d);
    aetherUpDelays[c]->ProcessInPlace(n, up);
    aetherDownDelays[c]->ProcessInPlace(n, down);

    RunRotator(*upRotators[c], settings.ratio + settings.aetherShift, settings.cage, n, up);
    RunRotator(*downRotators[c], settings.ratio - settings.aetherShift, settings.cage, n, down);

    aetherLevelSmoothers[c].SetTarget(settings.aetherLevel);
    ForEachSmoothed(aetherLevelSmoothers[c], n,
                    [=](int i, float level) { x[i] = FiniteOrZero((up[i] + down[i]) * level + x[i]); });
}

// The limiters, then the trim and the bypass crossfade of each channel; right is null for mono.
// The two limiters run side by side: each one's envelope is a chain of dependent steps, and two
// independent chains overlap in the processor where one after the other cannot.
void SorrowmillAudioProcessor::limitTrimAndBypass(float* left, float* right, int n, float bypass)
{
    if (right != nullptr)
        Limiter::ProcessBlocks(*limiters[0], left, *limiters[1], right, n);
    else
        limiters[0]->ProcessBlock(n, left);

    crossfadeToBypass(0, left, n, bypass);
    if (right != nullptr)
        crossfadeToBypass(1, right, n, bypass);
}

// Trim the limited signal and crossfade toward the dry copy delayed by the whole latency. The dry
// copy still holds the input as it came: a settled bypass passes it on as it is, anything short of
// that counts a non-finite dry sample as 0, so it cannot spoil the processed signal. Each stage of
// the chain runs over the block in turn; the smoothers and the limiter are independent of each
// other, so this is the same as running them sample by sample.
void SorrowmillAudioProcessor::crossfadeToBypass(size_t c, float* x, int n, float bypass)
{
    bypassSmoothers[c].SetTarget(bypass);

    const float* bypassDry = bypassDryOf(c);
    ForEachSmoothed(bypassSmoothers[c], n, [=](int i, float b) {
        const float trimmed = x[i] * FUCK_THIS_ENTIRE_INDUSTRY;
        const float dry = b == 1.0f ? bypassDry[i] : FiniteOrZero(bypassDry[i]);
        x[i] = b * dry + (1.0f - b) * trimmed;
    });
}

float* SorrowmillAudioProcessor::bypassDryOf(size_t c) { return bypassDryScratch.data() + c * toothDryScratch.size(); }

double SorrowmillAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorrowmillAudioProcessor::acceptsMidi() const { return false; }
bool SorrowmillAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* SorrowmillAudioProcessor::createEditor()
{
    return new SorrowmillAudioProcessorEditor(*this);
}
bool SorrowmillAudioProcessor::hasEditor() const { return true; }

int SorrowmillAudioProcessor::getNumPrograms() { return 1; }
int SorrowmillAudioProcessor::getCurrentProgram() { return 0; }
void SorrowmillAudioProcessor::setCurrentProgram(int) {}
const juce::String SorrowmillAudioProcessor::getProgramName(int) { return {}; }
void SorrowmillAudioProcessor::changeProgramName(int, const juce::String&) {}

void SorrowmillAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement element(StateBlock::tag);
    for (const auto& member : parameterMembers)
        element.setAttribute(member.info.stateAttribute,
                             StateBlock::FormatValue(static_cast<double>((this->*member.parameter)->get())));
    StateBlock::WriteXml(element, destData);
}

void SorrowmillAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A block that cannot be a state of ours, or that JUCE's reader would read otherwise than a
    // standard XML parser does, changes nothing, like one with another tag.
    const auto element = StateBlock::Read(data, sizeInBytes);
    if (element == nullptr)
        return;

    // A missing attribute reads as 0. A value that is not finite never reaches its parameter;
    // anything else is assigned, and the parameter limits it to its range.
    for (const auto& member : parameterMembers)
    {
        const auto value = static_cast<float>(
            StateBlock::ReadNumber(element->getStringAttribute(member.info.stateAttribute)));
        if (std::isfinite(value))
            *(this->*member.parameter) = value;
    }
    announceParameterValuesToLV2Host();
}

// JUCE's LV2 wrapper sends a parameter's value to the host (a patch:Set on its notify port) only
// when it hears of a change, and answers no patch:Get, so a host that keeps its own copy of the
// values never learns those of a fresh instance, nor the ones a restored state left unchanged.
// Announcing every current value to the processor's listeners has the wrapper send them all with
// the next block; it marks them in a lock-free cache that the audio thread reads. Only the LV2
// wrapper gets the announcement: a VST3 host would take it for the user's edits and mark its
// project as changed, and the other formats' hosts read the values themselves.
void SorrowmillAudioProcessor::announceParameterValuesToLV2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

bool SorrowmillAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new SorrowmillAudioProcessor(); }

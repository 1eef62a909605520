#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "SavedState.h"

//==============================================================================
QMTarnwellAudioProcessor::QMTarnwellAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "PARAMETERS", Parameters::createParameterLayout())
{
    // The raw values live as long as the tree; looking them up once keeps string
    // searches off the audio thread, where automation calls updateParameters.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = valueTreeState.getRawParameterValue (Parameters::allIDs()[(int) i]);

    for (const auto& id : Parameters::allIDs())
        valueTreeState.addParameterListener (id, this);
}

QMTarnwellAudioProcessor::~QMTarnwellAudioProcessor()
{
    // Before any member goes: no parameter change may reach a destroyed engine.
    for (const auto& id : Parameters::allIDs())
        valueTreeState.removeParameterListener (id, this);
}

//==============================================================================
const juce::String QMTarnwellAudioProcessor::getName() const { return "Tarnwell"; }

void QMTarnwellAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    wetBuffer.setSize (engine.getPreparedChannels(), engine.getPreparedBlockSize(), false, true, false);
    updateParameters();
}

void QMTarnwellAudioProcessor::releaseResources() {}

void QMTarnwellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (numOutputs, buffer.getNumChannels());

    for (int ch = numInputs; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    // 120 BPM when the host reports no tempo. A host without a position counts as
    // playing, so the pass runs in hosts that have no transport at all.
    double bpm = 120.0;
    bool isPlaying = true;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;

            // The standalone app's player reports a position but no transport: the app
            // has no transport to start, so there the pass always runs.
            isPlaying = position->getIsPlaying() || wrapperType == wrapperType_Standalone;
        }
    }

    engine.processInputStage (buffer, numChannels);

    // The wet copy holds one prepared block at most; a longer block runs in pieces,
    // which gives the same output because every stage works sample by sample.
    const int engineChannels = juce::jmin (numChannels, engine.getPreparedChannels());
    const int chunkSize = juce::jmax (1, engine.getPreparedBlockSize());

    // An empty block still runs once, so that a stopped transport restarts the cycle.
    int start = 0;
    do
    {
        const int length = juce::jmin (chunkSize, numSamples - start);
        wetBuffer.setSize (engineChannels, length, false, false, true);

        for (int ch = 0; ch < engineChannels; ++ch)
            wetBuffer.copyFrom (ch, 0, buffer, ch, start, length);

        engine.process (wetBuffer, static_cast<float> (bpm), isPlaying);
        engine.processOutputStage (buffer, start, length, wetBuffer, numChannels);
        start += chunkSize;
    } while (start < numSamples);
}

//==============================================================================
double QMTarnwellAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QMTarnwellAudioProcessor::acceptsMidi() const { return false; }
bool QMTarnwellAudioProcessor::producesMidi() const { return false; }
bool QMTarnwellAudioProcessor::isMidiEffect() const { return false; }

//==============================================================================
juce::AudioProcessorEditor* QMTarnwellAudioProcessor::createEditor()
{
    return new QMTarnwellAudioProcessorEditor (*this, valueTreeState);
}

bool QMTarnwellAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int QMTarnwellAudioProcessor::getNumPrograms() { return 1; }
int QMTarnwellAudioProcessor::getCurrentProgram() { return 0; }
void QMTarnwellAudioProcessor::setCurrentProgram (int) {}
const juce::String QMTarnwellAudioProcessor::getProgramName (int) { return {}; }
void QMTarnwellAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void QMTarnwellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedState::write (valueTreeState, destData);
}

void QMTarnwellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The parameters that change notify parameterChanged, so the engine has the
    // restored values before this returns.
    SavedState::read (valueTreeState, data, sizeInBytes);
}

//==============================================================================
bool QMTarnwellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void QMTarnwellAudioProcessor::updateParameters()
{
    const auto raw = [this] (size_t index) { return rawValues[index]->load(); };

    engine._angle = raw (Parameters::angle);
    engine._syncIndex = static_cast<int> (raw (Parameters::speedBpm));
    engine._speedMs = raw (Parameters::speedFree);
    engine._syncOn = Parameters::isOn (raw (Parameters::speedSync));
    engine._vol = raw (Parameters::vol);
    engine._pitch = raw (Parameters::pitch);
    engine._verb = raw (Parameters::verb);
    engine._inputDb = raw (Parameters::input);
    engine._mix = raw (Parameters::mix);
    engine._outputDb = raw (Parameters::output);
}

void QMTarnwellAudioProcessor::parameterChanged (const juce::String&, float)
{
    updateParameters();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QMTarnwellAudioProcessor();
}

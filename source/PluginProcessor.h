#pragma once

#include "Parameters.h"
#include "Tarnwell.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The host-facing plug-in: ten parameters, one pass-by engine, mono or stereo.

    Threads: processBlock on the audio thread, never allocating, locking or doing I/O
    after prepareToPlay; parameterChanged on whichever thread set the parameter; the
    state, the programs and the editor on the message thread. */
class QMTarnwellAudioProcessor final : public juce::AudioProcessor,
                                       private juce::AudioProcessorValueTreeState::Listener
{
public:
    //==============================================================================
    QMTarnwellAudioProcessor();
    ~QMTarnwellAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Copies all ten parameter values into the engine. */
    void updateParameters();

    /** The pass position the editor's diagram shows: whole values, never blocking. */
    int getCycleLength() const noexcept { return engine.getCycleLength(); }
    int getCycleCounter() const noexcept { return engine.getCounter(); }

    //==============================================================================
    juce::AudioProcessorValueTreeState valueTreeState;
    Tarnwell<float> engine;

private:
    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The ten raw values in host order ("angle" ... "output").
    std::array<std::atomic<float>*, Parameters::count> rawValues {};

    // The wet copy of the block; sized in prepareToPlay so that no block allocates.
    juce::AudioBuffer<float> wetBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMTarnwellAudioProcessor)
};

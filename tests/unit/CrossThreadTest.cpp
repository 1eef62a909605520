// The engine's parameter fields and its cycle position are shared between threads without
// a lock: parameter changes and state restores write them on the message thread (and host
// automation on the audio thread) while processBlock reads them, and the editor reads the
// position the audio thread writes. Under ThreadSanitizer (scripts/sanitize.sh tsan) any
// unsynchronised access here is reported; in every build the output must stay finite.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (true);
        return info;
    }

    std::atomic<double> bpm { 120.0 };
};
} // namespace

TEST (CrossThread, ParameterChangesRestoresAndPositionReadsDuringProcessing)
{
    QMTarnwellAudioProcessor processor;
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    auto& parameters = processor.getParameters();
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&]
    {
        std::mt19937 random (3);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! done)
        {
            // Automation the host delivers with the block changes parameters on this thread.
            if (random() % 4 == 0)
                parameters[(int) (random() % 10)]->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    buffer.setSample (ch, s, (float) ((int) (random() % 2001) - 1000) / 1000.0f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < 256; ++s)
                    if (! std::isfinite (buffer.getSample (ch, s)))
                        nonFinite = true;

            ++blocks;
        }
    });

    while (blocks < 10)
        std::this_thread::yield();

    std::mt19937 random (5);

    // Enough rounds on both sides for the two threads to meet often.
    for (int i = 0; i < 3000 || blocks < 300; ++i)
    {
        parameters[(int) (random() % 10)]->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
        playHead.bpm = 40.0 + (double) (random() % 200);

        // What the editor's diagram reads on every repaint; no order between the two.
        juce::ignoreUnused (processor.getCycleCounter(), processor.getCycleLength());

        if (i % 100 == 0)
            processor.getStateInformation (savedState);
        else if (i % 100 == 50)
            processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
    }

    done = true;
    audio.join();
    processor.setPlayHead (nullptr);

    EXPECT_FALSE (nonFinite);
    EXPECT_GT (blocks.load(), 10);
}

// Counts heap allocations made on the calling thread while a flag is set: the audio
// path must make none once prepareToPlay has run.
#include "PluginProcessor.h"
#include "TransportPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so only allocations made on the test's own thread are counted; allocations on any
// other thread leave the count alone.
thread_local bool countAllocations = false;
thread_local long allocationCount = 0;

// Shared by the throwing forms of new. A size of 0 becomes 1 so that malloc is asked for real
// memory. A failed malloc throws bad_alloc, as a throwing new must.
void* allocate (std::size_t size)
{
    if (countAllocations)
        ++allocationCount;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
// Every replaced delete hands the pointer to free, matching the malloc behind each new above.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
#if ! defined (__cpp_sized_deallocation)
// Declared by <new> only where the compiler uses sized deallocation.
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif
// The sized forms also go to free, so sized deallocation of this memory reaches the same
// allocator.
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using PlayHead = tarnwell::hosting::TransportPlayHead;

TEST (Allocation, ProcessBlockNeverAllocatesAfterPrepare)
{
    struct Case
    {
        int channels;
        int preparedBlock;
    };

    // Stereo prepared for 512 samples, and mono prepared for 256.
    for (const auto& c : { Case { 2, 512 }, Case { 1, 256 } })
    {
        PlayHead playHead;
        QMTarnwellAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, c.preparedBlock);

        // Buffers of every size used below, made before counting starts.
        std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buffers;
        // For 512, the sizes are 1, 7, 64, 512, 1541 (more than was prepared) and 0 (an empty
        // block). All are allocated and filled here, before counting starts.
        for (const int n : { 1, 7, 64, c.preparedBlock, 3 * c.preparedBlock + 5, 0 })
        {
            buffers.push_back (std::make_unique<juce::AudioBuffer<float>> (c.channels, n));
            for (int ch = 0; ch < c.channels; ++ch)
                for (int s = 0; s < n; ++s)
                    buffers.back()->setSample (ch, s, std::sin (0.01f * (float) s) * 0.7f);
        }
        juce::MidiBuffer midi;
        auto& parameters = processor.getParameters();

        countAllocations = true;
        allocationCount = 0;
        {
            // The hook sees allocations at all.
            auto probe = std::make_unique<juce::String> ("a string long enough not to fit in place");
            ASSERT_GE (allocationCount, 1);
            allocationCount = 0;
        }
        // The block number picks the buffer, the parameter and the transport state. For example,
        // block 5 uses buffers[5], the empty one, and 5 % 17 == 5 stops the transport, as it does
        // again at block 22.
        for (int block = 0; block < 400; ++block)
        {
            // Automation between blocks, on the audio thread, as hosts deliver it.
            auto* parameter = parameters[block % parameters.size()];
            // fmod keeps the normalised value in [0, 1). Block 3 gives 1.11, which becomes 0.11.
            parameter->setValue (std::fmod (0.37f * (float) block, 1.0f));
            playHead.playing = (block % 17) != 5;
            playHead.bpm = 60.0 + block % 200;

            auto& buffer = *buffers[(size_t) block % buffers.size()];
            processor.processBlock (buffer, midi);
        }
        // The count is copied and counting is switched off before EXPECT_EQ, because streaming its
        // message can allocate.
        const long count = allocationCount;
        countAllocations = false;

        EXPECT_EQ (count, 0) << c.channels << " channels";
    }
}

// libFuzzer target for the saved-state reader: any bytes a host might hand to
// setStateInformation, read straight into a processor's parameters. Every input must
// leave the ten parameters finite, in range and on their steps, with the engine holding
// the same values, and the state saved afterwards must load back to exactly those values.

#include "PluginProcessor.h"
#include "SavedState.h"
#include "common/ParameterValues.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
using namespace tarnwell::test;

// Away from the defaults, so that a parameter a block doesn't name visibly keeps its value.
constexpr Values startValues { 270.0f, 3.0f, 4321.0f, 0.0f, 12.34f, 87.65f, 3.21f, -7.5f, 42.42f, 9.99f };
constexpr Values checkerValues { 10.0f, 20.0f, 250.0f, 1.0f, 99.0f, 1.5f, 77.7f, 11.0f, 0.5f, -11.11f };

[[noreturn]] void fail (const char* what, int index = -1)
{
    std::fprintf (stderr, "state fuzzer: %s%s%s\n", what, index >= 0 ? " for " : "",
                  index >= 0 ? Parameters::allIDs()[index].toRawUTF8() : "");
    std::abort();
}

void checkValues (QMTarnwellAudioProcessor& processor)
{
    const auto values = rawValues (processor);
    const auto engine = engineValues (processor);

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto* parameter = processor.valueTreeState.getParameter (Parameters::allIDs()[(int) i]);
        const auto& range = parameter->getNormalisableRange();
        const auto v = values[i];

        if (! std::isfinite (v) || v < range.start || v > range.end)
            fail ("value out of range", (int) i);

        if (! juce::exactlyEqual (parameter->convertFrom0to1 (parameter->convertTo0to1 (v)), v))
            fail ("value off its step", (int) i);

        if (! juce::exactlyEqual (engine[i], v))
            fail ("engine out of step with the parameter", (int) i);
    }
}

/** Made once for the whole run: building a processor per input would cost more than the
    restore under test. Each input starts from a baseline block that names all ten
    parameters and nothing else, which replaces whatever the previous input left. */
struct Fixture
{
    Fixture()
    {
        setValues (processor, startValues);
        SavedState::write (processor.valueTreeState, processorBaseline);
        setValues (checker, checkerValues);
        SavedState::write (checker.valueTreeState, checkerBaseline);
    }

    static void restore (QMTarnwellAudioProcessor& p, const juce::MemoryBlock& block)
    {
        SavedState::read (p.valueTreeState, block.getData(), (int) block.getSize());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    QMTarnwellAudioProcessor processor, checker;
    juce::MemoryBlock processorBaseline, checkerBaseline;
};

Fixture* fixture = nullptr;
} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed: the processors live as long as the run.
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return -1;

    auto& processor = fixture->processor;
    Fixture::restore (processor, fixture->processorBaseline);

    SavedState::read (processor.valueTreeState, size > 0 ? data : nullptr, (int) size);
    checkValues (processor);

    juce::MemoryBlock saved;
    SavedState::write (processor.valueTreeState, saved);

    const auto* bytes = static_cast<const juce::uint8*> (saved.getData());

    if (saved.getSize() < 10 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356u
        || juce::ByteOrder::littleEndianInt (bytes + 4) != (juce::uint32) saved.getSize() - 9
        || bytes[saved.getSize() - 1] != 0)
        fail ("saved block not in the state layout");

    auto& checker = fixture->checker;
    Fixture::restore (checker, fixture->checkerBaseline);
    Fixture::restore (checker, saved);
    checkValues (checker);

    const auto expected = rawValues (processor);
    const auto reloaded = rawValues (checker);

    for (size_t i = 0; i < expected.size(); ++i)
        if (! juce::exactlyEqual (reloaded[i], expected[i]))
            fail ("saved state loads back to another value", (int) i);

    return 0;
}

// libFuzzer target for the component state as a host hands it over: arbitrary bytes
// through IComponent::setState, IEditController::setComponentState and
// IEditController::setState of the built bundle, with the wrapper's own reading (private
// trailer, ValueTree, sized and unknown-length streams) in the path. The first byte of an
// input chooses how the stream behaves; the rest is what it holds.
//
// Afterwards every parameter must be finite and in [0, 1], and the state the component
// then saves must load back to the same values.
//
// With TARNWELL_WRITE_SEEDS=<folder> it writes real states of the bundle (defaults,
// extremes, bypassed, with an empty private section, without a trailer) there and exits.

#include "common/ComponentState.h"
#include "common/DirectVst3.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
using namespace tarnwell::test;
using namespace tarnwell::test::state;

std::unique_ptr<DirectVst3> plugin;
Bytes baseline;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "vst3 state fuzzer: %s\n", what);
    std::abort();
}

/** Bits of the first byte: read sizes, whether the stream is sizeable, reports a wrong
    size or fails half-way, and whether the controller's own setState gets the bytes too. */
StreamBehaviour behaviourFor (uint8_t mode, size_t payloadSize)
{
    static constexpr int32_t readSizes[] = { 0, 1, 7, 4096 };
    StreamBehaviour b;
    b.bytesPerRead = readSizes[mode & 3];
    b.sizeable = (mode & 4) == 0;
    if ((mode & 8) != 0)
        b.sizeOffset = (mode & 64) != 0 ? -(int64_t) payloadSize / 2 : 1000;
    if ((mode & 16) != 0)
        b.failAfter = (int64_t) payloadSize / 2;
    return b;
}

void checkValues (const std::vector<double>& values)
{
    for (const auto v : values)
        if (! std::isfinite (v) || v < 0.0 || v > 1.0)
            fail ("parameter out of range");
}

void writeSeeds (const char* folder)
{
    const auto write = [folder] (const char* name, const Bytes& payload)
    {
        std::ofstream out (std::string (folder) + "/" + name, std::ios::binary);
        out.put (0);   // a well-behaved stream
        out.write (reinterpret_cast<const char*> (payload.data()), (std::streamsize) payload.size());
    };

    const auto saved = [] (const Bytes& restoreFirst)
    {
        plugin->restore (restoreFirst);
        return plugin->componentState();
    };

    const std::array<const char*, 10> low { "-1e9", "-1e9", "-1e9", "-1e9", "-1e9", "-1e9", "-1e9", "-1e9", "-1e9", "-1e9" };
    const std::array<const char*, 10> high { "1e9", "1e9", "1e9", "1e9", "1e9", "1e9", "1e9", "1e9", "1e9", "1e9" };

    write ("defaults.state", baseline);
    write ("lowest.state", saved (withTrailer (pluginBlock (low), bypassEntry (false))));
    write ("highest.state", saved (withTrailer (pluginBlock (high), bypassEntry (false))));
    write ("bypassed.state", saved (withTrailer (pluginBlock (high), bypassEntry (true))));

    const auto highest = saved (withTrailer (pluginBlock (high), bypassEntry (false)));
    const auto pluginPart = Bytes (highest.begin(), highest.end() - (long) (bypassEntry (false).size() + 16 + markerSize));
    write ("empty-private-section.state", withTrailer (pluginPart, {}));
    write ("no-trailer.state", pluginPart);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    plugin = std::make_unique<DirectVst3> (TARNWELL_VST3_BUNDLE);
    if (! plugin->ok())
        fail ("cannot load the bundle");

    // The plug-in goes before the bundle's own statics do at exit: a handler registered
    // after the bundle was loaded runs before them.
    std::atexit ([] { plugin.reset(); });

    baseline = plugin->componentState();
    if (baseline.empty())
        fail ("no state from the bundle");

    if (const auto* folder = std::getenv ("TARNWELL_WRITE_SEEDS"))
    {
        writeSeeds (folder);
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const Bytes payload (data + 1, data + size);
    const auto behaviour = behaviourFor (data[0], payload.size());

    plugin->restore (baseline);
    plugin->restore (payload, behaviour);
    if ((data[0] & 32) != 0)
        plugin->restoreController (payload, behaviour);

    const auto values = plugin->normalisedValues();
    checkValues (values);

    const auto saved = plugin->componentState();
    plugin->restore (baseline);
    plugin->restore (saved);
    if (plugin->normalisedValues() != values)
        fail ("the saved state does not load back to the same values");

    return 0;
}

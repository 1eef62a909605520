// The component state as hosts hand it to the built bundle: through IComponent::setState
// with the host's own stream. Damaged trailers and awkward streams must never crash the
// host, and must leave the values alone unless a whole valid state arrives.
#include "common/ComponentState.h"
#include "common/DirectVst3.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using tarnwell::test::DirectVst3;
using tarnwell::test::StreamBehaviour;
using namespace tarnwell::test::state;

const std::array<const char*, 10> first { "270", "3", "4321", "0", "12.34", "87.65", "3.21", "-7.5", "42.42", "9.99" };
const std::array<const char*, 10> second { "10", "20", "250", "1", "99", "1.5", "77.7", "11", "0.5", "-11.11" };

class HostStreamState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.ok());
        firstState = withTrailer (pluginBlock (first), bypassEntry (false));
        secondState = withTrailer (pluginBlock (second), bypassEntry (false));

        ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
        firstValues = plugin.normalisedValues();
        ASSERT_EQ (plugin.restore (secondState), Steinberg::kResultOk);
        secondValues = plugin.normalisedValues();
        ASSERT_NE (firstValues, secondValues);
        ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
        ASSERT_EQ (plugin.normalisedValues(), firstValues);
    }

    DirectVst3 plugin { tarnwell::test::bundlePath().toStdString() };
    Bytes firstState, secondState;
    std::vector<double> firstValues, secondValues;
};
} // namespace

// A recorded private-data size that cannot fit inside the block marks the block as
// damaged: it is ignored whole, and every value stays.
TEST_F (HostStreamState, DamagedTrailerSizesLeaveTheValuesAlone)
{
    const auto fits = secondState.size() - 2 * 8 - markerSize;   // everything in front of the trailer

    const struct { const char* what; uint64_t recorded; } cases[] = {
        { "2^31 - 1", 0x7fffffffull },
        { "2^40", 1ull << 40 },
        { "2^64 - 1", std::numeric_limits<uint64_t>::max() },
        { "one byte past the block", fits + 1 },
        { "the whole block", secondState.size() },
    };

    for (const auto& c : cases)
    {
        plugin.restore (withRecordedSize (secondState, c.recorded));
        EXPECT_EQ (plugin.normalisedValues(), firstValues) << c.what;
    }

    // Marker and size but no room for the zero in front of them.
    Bytes bare;
    appendInt64 (bare, 0);
    bare.insert (bare.end(), privateMarker, privateMarker + markerSize);
    plugin.restore (bare);
    EXPECT_EQ (plugin.normalisedValues(), firstValues);
}

// What this and earlier builds wrote keeps loading: with the bypass entry, with an empty
// private section, and with no trailer at all.
TEST_F (HostStreamState, WellFormedTrailersLoad)
{
    const struct { const char* what; Bytes bytes; } cases[] = {
        { "bypass entry", withTrailer (pluginBlock (second), bypassEntry (false)) },
        { "bypass entry, bypassed", withTrailer (pluginBlock (second), bypassEntry (true)) },
        { "empty private section", withTrailer (pluginBlock (second), {}) },
        { "no trailer", pluginBlock (second) },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
        EXPECT_EQ (plugin.restore (c.bytes), Steinberg::kResultOk) << c.what;

        auto values = plugin.normalisedValues();
        auto expected = secondValues;
        // The wrapper's bypass parameter comes last; only the first case leaves it off.
        values.pop_back();
        expected.pop_back();
        EXPECT_EQ (values, expected) << c.what;
    }

    // The bypass entry itself is read.
    plugin.restore (withTrailer (pluginBlock (second), bypassEntry (true)));
    EXPECT_EQ (plugin.normalisedValues().back(), 1.0);
    plugin.restore (withTrailer (pluginBlock (second), bypassEntry (false)));
    EXPECT_EQ (plugin.normalisedValues().back(), 0.0);
}

// The state this build writes loads back exactly, trailer and all.
TEST_F (HostStreamState, OwnStateRoundTrip)
{
    ASSERT_EQ (plugin.restore (secondState), Steinberg::kResultOk);
    const auto saved = plugin.componentState();
    ASSERT_GT (saved.size(), markerSize);
    EXPECT_EQ (std::memcmp (saved.data() + saved.size() - markerSize, privateMarker, markerSize), 0);

    ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
    ASSERT_EQ (plugin.restore (saved), Steinberg::kResultOk);
    EXPECT_EQ (plugin.normalisedValues(), secondValues);
}

// Streams as hosts deliver them. A whole valid state arrives in every case marked so;
// the others must leave the values as they were.
TEST_F (HostStreamState, StreamsAsHostsDeliverThem)
{
    const auto n = (int64_t) secondState.size();
    const auto pluginPart = (int64_t) pluginBlock (second).size();

    const struct { const char* what; StreamBehaviour behaviour; bool arrives; } cases[] = {
        { "one read", {}, true },
        { "one byte a read", { true, 0, 1 }, true },
        { "seven bytes a read", { true, 0, 7 }, true },
        { "4000 bytes a read", { true, 0, 4000 }, true },
        { "no size, one byte a read", { false, 0, 1 }, true },
        { "no size", { false }, true },
        { "size reported 1000 too large", { true, 1000 }, true },
        { "size reported 1000 too large, short reads", { true, 1000, 13 }, true },
        { "size reported absurdly large", { true, int64_t (1) << 40 }, true },
        { "size reported negative", { true, -n - 5 }, true },
        { "size reported zero", { true, -n }, true },
        { "size cut into the trailer", { true, -10 }, true },
        { "size cut into the plug-in's block", { true, pluginPart / 2 - n }, false },
        { "fails at once", { true, 0, 0, 0 }, false },
        { "fails half-way", { true, 0, 0, n / 2 }, false },
        { "fails half-way, short reads", { true, 0, 5, n / 2 }, false },
        { "fails half-way, no size", { false, 0, 0, n / 2 }, false },
        { "does not seek", { true, 0, 0, -1, false }, false },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
        plugin.restore (secondState, c.behaviour);
        EXPECT_EQ (plugin.normalisedValues(), c.arrives ? secondValues : firstValues) << c.what;
    }

    // A zero-length stream, sized or not.
    for (const bool sizeable : { true, false })
    {
        StreamBehaviour b;
        b.sizeable = sizeable;
        EXPECT_NE (plugin.restore ({}, b), Steinberg::kResultOk);
        EXPECT_EQ (plugin.normalisedValues(), firstValues);
    }
}

// The controller's own state is not used by this plug-in; whatever a host hands over
// there changes nothing.
TEST_F (HostStreamState, ControllerStateIsHarmless)
{
    for (const auto& bytes : { Bytes {}, secondState, withRecordedSize (secondState, 1ull << 40) })
    {
        plugin.restoreController (bytes);
        EXPECT_EQ (plugin.normalisedValues(), firstValues);
    }
}

// The wrapper's private section is read as a value tree whose counts come from the bytes.
// Damaged counts with nothing behind them must end the reading where the bytes end,
// not make the host allocate or loop for billions of entries.
TEST_F (HostStreamState, DamagedPrivateCountsEndWithTheBytes)
{
    const Bytes hugeCount { 4, 0xff, 0xff, 0xff, 0x7f };   // a compressed int of 2^31 - 1
    const auto tree = [&] (std::initializer_list<Bytes> parts)
    {
        Bytes bytes (privateMarker, privateMarker + markerSize + 1);   // the type, with its zero
        for (const auto& part : parts)
            bytes.insert (bytes.end(), part.begin(), part.end());
        return bytes;
    };
    const Bytes bypassName { 'B', 'y', 'p', 'a', 's', 's', 0 };

    const struct { const char* what; Bytes privateData; } cases[] = {
        { "properties", tree ({ hugeCount }) },
        { "children", tree ({ { 0 }, hugeCount }) },
        { "array entries", tree ({ { 1, 1 }, bypassName, { 1, 6, 7 }, hugeCount }) },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (plugin.restore (firstState), Steinberg::kResultOk);
        plugin.restore (withTrailer (pluginBlock (second), c.privateData));
        auto values = plugin.normalisedValues();
        auto expected = secondValues;
        values.pop_back();
        expected.pop_back();
        EXPECT_EQ (values, expected) << c.what;
    }
}

// The built Tarnwell.lv2 driven through the LV2 C interface as Ardour and Qtractor drive
// it: Ardour activates a new instance, runs it for one block of silence (to read its
// latency), deactivates and activates it again before the session plays, and activation
// leaves nothing of that run behind. Both hosts ask for the parameters' values with a
// patch:Get to show them, and get every one.
#include "Parameters.h"
#include "host/TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t maxBlock = 1024;

/** The URID map a host offers, and the features JUCE's LV2 plug-ins require. */
class HostFeatures
{
public:
    HostFeatures()
    {
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       map (LV2_ATOM__Int), &blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    }

    const LV2_Feature* const* get() const noexcept { return list; }
    LV2_URID_Map* uridMap() noexcept { return &mapFeature; }

    LV2_URID map (const char* uri)
    {
        const auto [it, added] = urids.emplace (uri, (LV2_URID) urids.size() + 1);
        return it->second;
    }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<HostFeatures*> (handle)->map (uri);
    }

    std::map<std::string, LV2_URID> urids;
    int32_t blockLength = maxBlock;
    LV2_Options_Option options[2] {};
    LV2_URID_Map mapFeature { this, mapCallback };
    LV2_Feature mapping { LV2_URID__map, &mapFeature };
    LV2_Feature optionList { LV2_OPTIONS__options, options };
    LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* list[4] { &mapping, &optionList, &bounded, nullptr };
};

/** One instance of the bundle's plug-in with its ports connected to buffers of its own.
    JUCE numbers the audio ports first (inputs, then outputs), then the atom input and
    output, latency, free-wheeling and enabled. */
class Lv2Instance
{
public:
    Lv2Instance (const LV2_Descriptor& d, HostFeatures& features)
        : descriptor (d),
          handle (d.instantiate (&d, sampleRate, tarnwell::test::lv2BundlePath().toRawUTF8(), features.get())),
          sequenceType (features.map (LV2_ATOM__Sequence)),
          chunkType (features.map (LV2_ATOM__Chunk))
    {
        if (handle == nullptr)
            return;

        for (uint32_t port = 0; port < 4; ++port)
            descriptor.connect_port (handle, port, audio[port].data());

        descriptor.connect_port (handle, 4, atomIn.data());
        descriptor.connect_port (handle, 5, atomOut.data());
        descriptor.connect_port (handle, 6, &latency);
        descriptor.connect_port (handle, 7, &freeWheeling);
        descriptor.connect_port (handle, 8, &enabled);
    }

    ~Lv2Instance()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    bool ok() const noexcept { return handle != nullptr; }
    void activate() { descriptor.activate (handle); }
    void deactivate() { descriptor.deactivate (handle); }

    /** Ardour's latency run: one block with one zeroed buffer on every audio port and no
        events. */
    void runSilenceInPlace()
    {
        std::vector<float> silence ((size_t) maxBlock, 0.0f);
        for (uint32_t port = 0; port < 4; ++port)
            descriptor.connect_port (handle, port, silence.data());

        emptyAtomBuffers();
        descriptor.run (handle, (uint32_t) maxBlock);

        for (uint32_t port = 0; port < 4; ++port)
            descriptor.connect_port (handle, port, audio[port].data());
    }

    /** Runs `length` frames of the given stereo input; appends the output to `out`. */
    void run (const float* left, const float* right, int length, std::vector<float>& out)
    {
        std::copy (left, left + length, audio[0].begin());
        std::copy (right, right + length, audio[1].begin());
        emptyAtomBuffers();
        runWithEvents (length, out);
    }

    /** Runs one block of silence with a patch:Get at its start; returns the values the
        plug-in sends back, by property URID. */
    std::map<LV2_URID, float> askForValues (HostFeatures& features)
    {
        for (auto port : { 0, 1 })
            std::fill (audio[(size_t) port].begin(), audio[(size_t) port].end(), 0.0f);
        emptyAtomBuffers();

        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, features.uridMap());
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomIn.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, features.map (LV2_PATCH__Get));
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);

        std::vector<float> ignored;
        runWithEvents (64, ignored);

        std::map<LV2_URID, float> values;
        const auto set = features.map (LV2_PATCH__Set), property = features.map (LV2_PATCH__property),
                   value = features.map (LV2_PATCH__value), floatType = features.map (LV2_ATOM__Float);
        const auto* sent = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());

        LV2_ATOM_SEQUENCE_FOREACH (sent, event)
        {
            const auto* body = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (body->body.otype != set)
                continue;

            const LV2_Atom* key = nullptr;
            const LV2_Atom* number = nullptr;
            lv2_atom_object_get (body, property, &key, value, &number, 0);
            if (key != nullptr && number != nullptr && number->type == floatType)
                values[reinterpret_cast<const LV2_Atom_URID*> (key)->body] = reinterpret_cast<const LV2_Atom_Float*> (number)->body;
        }

        return values;
    }

private:
    void runWithEvents (int length, std::vector<float>& out)
    {
        descriptor.run (handle, (uint32_t) length);

        for (int i = 0; i < length; ++i)
        {
            out.push_back (audio[2][(size_t) i]);
            out.push_back (audio[3][(size_t) i]);
        }
    }

    /** No events in, and the whole output buffer offered for the plug-in's events. */
    void emptyAtomBuffers()
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
        in->body = { 0, 0 };
        auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
        *out = { (uint32_t) (atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), chunkType };
    }

    const LV2_Descriptor& descriptor;
    LV2_Handle handle;
    LV2_URID sequenceType, chunkType;
    std::vector<float> audio[4] { std::vector<float> ((size_t) maxBlock), std::vector<float> ((size_t) maxBlock),
                                  std::vector<float> ((size_t) maxBlock), std::vector<float> ((size_t) maxBlock) };
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (1024), atomOut = std::vector<uint64_t> (8192);
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

/** The plug-in's descriptor in the built bundle's binary, which stays loaded. */
const LV2_Descriptor* bundleDescriptor()
{
    const juce::File bundle (tarnwell::test::lv2BundlePath());
    const auto binaryName = bundle.getChildFile ("manifest.ttl").loadFileAsString()
                                .fromFirstOccurrenceOf ("lv2:binary <", false, false).upToFirstOccurrenceOf (">", false, false);
    void* module = dlopen (bundle.getChildFile (binaryName).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = module != nullptr ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (module, "lv2_descriptor")) : nullptr;
    const auto* descriptor = entry != nullptr ? entry (0) : nullptr;
    return descriptor != nullptr && juce::String (descriptor->URI) == TARNWELL_LV2_URI ? descriptor : nullptr;
}

/** Three seconds of stereo noise in blocks of 480 frames through the instance. */
std::vector<float> playNoise (Lv2Instance& instance)
{
    juce::Random random (7);
    std::vector<float> left ((size_t) maxBlock), right ((size_t) maxBlock), out;

    for (int done = 0; done < 3 * (int) sampleRate; done += 480)
    {
        for (int i = 0; i < 480; ++i)
        {
            left[(size_t) i] = random.nextFloat() - 0.5f;
            right[(size_t) i] = random.nextFloat() - 0.5f;
        }

        instance.run (left.data(), right.data(), 480, out);
    }

    return out;
}
} // namespace

TEST (Lv2Lifecycle, AnInstanceRunAndActivatedAgainSoundsAsANewOne)
{
    const auto* descriptor = bundleDescriptor();
    ASSERT_NE (descriptor, nullptr);

    HostFeatures features;
    std::vector<float> measured, fresh;

    {
        Lv2Instance instance (*descriptor, features);
        ASSERT_TRUE (instance.ok());
        instance.activate();
        instance.runSilenceInPlace();
        instance.deactivate();
        instance.activate();
        measured = playNoise (instance);
        instance.deactivate();
    }

    {
        Lv2Instance instance (*descriptor, features);
        ASSERT_TRUE (instance.ok());
        instance.activate();
        fresh = playNoise (instance);
        instance.deactivate();
    }

    ASSERT_EQ (measured.size(), fresh.size());
    size_t firstDifference = 0;
    while (firstDifference < fresh.size() && juce::exactlyEqual (measured[firstDifference], fresh[firstDifference]))
        ++firstDifference;
    EXPECT_EQ (firstDifference, fresh.size()) << "first differs at frame " << firstDifference / 2
                                              << ": " << measured[firstDifference] << " against " << fresh[firstDifference];
}

// A host that shows the parameters asks for them with a patch:Get: the plug-in answers
// with a patch:Set of each one's value (here the defaults, compared exactly).
TEST (Lv2Lifecycle, AHostsPatchGetIsAnsweredWithEveryValue)
{
    const auto* descriptor = bundleDescriptor();
    ASSERT_NE (descriptor, nullptr);

    HostFeatures features;
    Lv2Instance instance (*descriptor, features);
    ASSERT_TRUE (instance.ok());
    instance.activate();
    const auto values = instance.askForValues (features);
    instance.deactivate();

    for (const auto& info : Parameters::table)
    {
        const auto urid = features.map ((juce::String (TARNWELL_LV2_URI) + ":" + info.identifier).toRawUTF8());
        ASSERT_EQ (values.count (urid), 1u) << info.identifier << " was not sent";
        EXPECT_EQ (values.at (urid), (float) info.defaultValue) << info.identifier;
    }
}

#pragma once

// The component state as the VST3 wrapper lays it out: the plug-in's own block, then a
// zero, the wrapper's private data, that data's size and the marker "JUCEPrivateData".
// Built from parts here so that tests and the fuzzer can make well-formed and damaged
// states alike.

#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tarnwell::test::state
{
using Bytes = std::vector<uint8_t>;

inline constexpr const char* privateMarker = "JUCEPrivateData";
inline constexpr size_t markerSize = 15;

/** The plug-in's own block with the ten values given as texts, in host order. */
inline Bytes pluginBlock (const std::array<const char*, 10>& values)
{
    juce::XmlElement root ("PARAMETERS");
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", Parameters::allIDs()[(int) i]);
        param->setAttribute ("value", values[i]);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

inline void appendInt64 (Bytes& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((uint8_t) (value >> (8 * i)));
}

/** What the wrapper appends after the plug-in's block: a zero, its private data, the
    private data's size and the marker. */
inline Bytes withTrailer (Bytes bytes, const Bytes& privateData)
{
    appendInt64 (bytes, 0);
    bytes.insert (bytes.end(), privateData.begin(), privateData.end());
    appendInt64 (bytes, privateData.size());
    bytes.insert (bytes.end(), privateMarker, privateMarker + markerSize);
    return bytes;
}

/** The wrapper's private data with its bypass entry. */
inline Bytes bypassEntry (bool bypassed)
{
    juce::ValueTree tree (privateMarker);
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* p = static_cast<const uint8_t*> (out.getData());
    return { p, p + out.getDataSize() };
}

/** The same bytes with the recorded private-data size replaced. */
inline Bytes withRecordedSize (Bytes bytes, uint64_t size)
{
    const auto at = bytes.size() - markerSize - 8;
    for (int i = 0; i < 8; ++i)
        bytes[at + (size_t) i] = (uint8_t) (size >> (8 * i));
    return bytes;
}

} // namespace tarnwell::test::state

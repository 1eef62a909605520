#pragma once

#include "PluginProcessor.h"

#include <array>

namespace tarnwell::test
{
/** The ten parameter values in host order ("angle" ... "output"), in real units. */
using Values = std::array<float, 10>;

/** The ten raw values the parameter tree holds. */
inline Values rawValues (QMTarnwellAudioProcessor& processor)
{
    Values values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.valueTreeState.getRawParameterValue (Parameters::allIDs()[(int) i])->load();

    return values;
}

/** The engine's copy of the ten values, in the same order and units. */
inline Values engineValues (const QMTarnwellAudioProcessor& processor)
{
    const auto& e = processor.engine;
    return { e._angle.load(), (float) e._syncIndex.load(), e._speedMs.load(), e._syncOn.load() ? 1.0f : 0.0f,
             e._vol.load(),   e._pitch.load(),             e._verb.load(),    e._inputDb.load(),
             e._mix.load(),   e._outputDb.load() };
}

/** Sets one parameter from a real value, as a host or the editor would. */
inline void setRealValue (QMTarnwellAudioProcessor& processor, const juce::String& id, float realValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

inline void setValues (QMTarnwellAudioProcessor& processor, const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        setRealValue (processor, Parameters::allIDs()[(int) i], values[i]);
}
} // namespace tarnwell::test

/*
 * Copies the five raw coefficients of a second-order set; the state stays.
 */
#include "LowPassFilter.h"

void LowPassFilter::setCoefficients (const juce::dsp::IIR::Coefficients<float>& newCoefficients) noexcept
{
    jassert (newCoefficients.getFilterOrder() == 2);
    std::copy_n (newCoefficients.getRawCoefficients(), 5, section.c);
}

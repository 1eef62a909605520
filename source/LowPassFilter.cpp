#include "LowPassFilter.h"

void LowPassFilter::setCoefficients (const juce::dsp::IIR::Coefficients<float>& newCoefficients)
{
    jassert (newCoefficients.getFilterOrder() == 2);
    *coefficients = newCoefficients;
    std::copy_n (coefficients->getRawCoefficients(), 5, section.c);
}

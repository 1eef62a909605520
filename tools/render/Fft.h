#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <vector>

namespace tarnwell::render
{
/** A forward complex FFT of a power-of-two size, in place and unscaled:
    X[k] = sum over n of x[n] * exp (-2 pi i k n / size). Enough for the spectrogram,
    without pulling in a DSP module.
*/
class Fft final
{
public:
    /** size = 2 to the power `order`, for order 1 to 20. */
    explicit Fft (int order);

    int getSize() const noexcept { return size; }

    /** Transforms `getSize()` values in place. */
    void perform (std::complex<float>* data) const noexcept;

private:
    int size;
    std::vector<std::complex<float>> twiddles; // exp (-2 pi i m / size) for m below size / 2
    std::vector<int> bitReversed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fft)
};
} // namespace tarnwell::render

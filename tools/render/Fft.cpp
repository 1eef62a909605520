/*
 * A radix-2 in-place complex FFT. The constructor fixes the size as a power of two and precomputes
 * the twiddle factors and the bit-reversal permutation; perform reorders the data and runs the
 * butterfly stages with them. perform expects exactly size elements and applies no scaling.
 */
#include "Fft.h"

#include <cmath>

namespace tarnwell::render
{
// The order is clamped to 1..20, so the size runs from 2 to 1048576.
Fft::Fft (int order)
    : size (1 << juce::jlimit (1, 20, order))
{
    twiddles.resize ((size_t) size / 2);

    // Computed in double: rounding each factor once keeps large sizes accurate.
    for (int m = 0; m < size / 2; ++m)
    {
        const double angle = -juce::MathConstants<double>::twoPi * m / size;
        twiddles[(size_t) m] = { static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)) };
    }

    bitReversed.resize ((size_t) size);
    const int bits = juce::jlimit (1, 20, order);

    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;

        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);

        bitReversed[(size_t) i] = reversed;
    }
}

void Fft::perform (std::complex<float>* data) const noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const int j = bitReversed[(size_t) i];

        // Swapping only when i < j moves each pair once; swapping again would undo the move.
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (int length = 2; length <= size; length <<= 1)
    {
        const int half = length / 2;
        // Example for size 8: stage length 2 uses every fourth twiddle, and stage length 8 uses
        // each one.
        const int stride = size / length;

        for (int start = 0; start < size; start += length)
        {
            for (int k = 0; k < half; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + half] * twiddles[(size_t) (k * stride)];
                data[start + k] = even + odd;
                data[start + k + half] = even - odd;
            }
        }
    }
}
} // namespace tarnwell::render

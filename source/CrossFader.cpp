#include "CrossFader.h"

float CrossFader::fade (float from, float to) noexcept
{
    if (_done)
        return to;

    // Recomputed on every call so that a changed sample rate applies at once.
    const int length = getLength();

    if (_step < length)
    {
        const float r = static_cast<float> (_step) / static_cast<float> (length);
        ++_step;
        return r * to + (1.0f - r) * from;
    }

    _done = true;
    return to;
}

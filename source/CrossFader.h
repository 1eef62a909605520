#pragma once

/** A linear cross-fade of a fixed 10 ms from one signal to another, advanced one
    sample per call to fade(). Real-time safe: no call allocates or locks.
*/
class CrossFader final
{
public:
    CrossFader() noexcept = default;

    void setSampleRate (float newSampleRate) noexcept { _sampleRate = newSampleRate; }

    /** Rewinds the fade: the next call of fade() returns its `from` argument. */
    void reset() noexcept
    {
        _step = 0;
        _done = false;
    }

    /** Returns the next sample of the fade from `from` to `to`. */
    float fade (float from, float to) noexcept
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

    /** Fade length in samples at the current sample rate. */
    int getLength() const noexcept { return static_cast<int> (_sampleRate * _seconds); }

private:
    float _sampleRate = 44100.0f;
    float _seconds = 0.01f;
    int _step = 0;
    bool _done = false;
};

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A window in which nothing moves lets the message loop sleep: its frame clock runs only
// while a repaint waits or a frame listener is attached, and still paints, calls its
// listeners and shows its last frame on time.
namespace juce::detail
{
// JUCE's own message loop on Linux: with `false` it blocks until something happens, as a
// host's GUI loop does (runDispatchLoopUntil wakes every millisecond instead).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
/** Runs the message loop for `milliseconds` and returns how often it woke. */
int wakesOver (int milliseconds)
{
    juce::Timer::callAfterDelay (milliseconds, [] {}); // wakes the loop at the end
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    int wakes = 0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::detail::dispatchNextMessageOnSystemQueue (false);
        ++wakes;
    }

    return wakes;
}

class CountingWindow final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (colour);
    }

    int paints = 0;
    juce::Colour colour = juce::Colours::darkblue;
};

TEST (FrameClock, AnIdleWindowLetsTheLoopSleepYetPaintsAndCallsItsListenersOnTime)
{
    CountingWindow window;
    window.setBounds (100, 100, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);
    wakesOver (500); // mapped and painted
    ASSERT_GT (window.paints, 0);

    // A clock at the display's rate would wake the loop about a hundred times.
    EXPECT_LT (wakesOver (1000), 20);

    const auto paintsBefore = window.paints;
    window.repaint();
    wakesOver (100);
    EXPECT_EQ (window.paints, paintsBefore + 1);

    // A frame listener is called at the display's rate (60 to 100 a second) while it is
    // attached, and once it has gone the loop sleeps again.
    int frames = 0;
    {
        juce::VBlankAttachment attachment (&window, [&frames] { ++frames; });
        wakesOver (500);
    }
    EXPECT_GT (frames, 20);

    wakesOver (100);
    EXPECT_LT (wakesOver (1000), 20);

    window.removeFromDesktop();
}

TEST (FrameClock, TheLastPaintBeforeTheClockSleepsReachesTheScreen)
{
    Display* otherClient = XOpenDisplay (nullptr);
    ASSERT_NE (otherClient, nullptr) << "no X display";

    CountingWindow window;
    window.setBounds (100, 100, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);
    wakesOver (500);
    const auto handle = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getWindowHandle()));
    ASSERT_NE (handle, 0u);

    // Another client reads what the server shows of the window, once the window has
    // painted its new colour and its clock has gone back to sleep.
    const auto shownPixel = [&]
    {
        XImage* shot = XGetImage (otherClient, handle, 20, 20, 1, 1, AllPlanes, ZPixmap);
        if (shot == nullptr)
            return 0ul;
        const auto pixel = XGetPixel (shot, 0, 0) & 0xffffffUL;
        XDestroyImage (shot);
        return pixel;
    };

    for (const auto colour : { juce::Colours::red, juce::Colours::blue })
    {
        window.colour = colour;
        window.repaint();
        wakesOver (300);
        EXPECT_EQ (shownPixel(), (unsigned long) (colour.getARGB() & 0xffffffU)) << colour.toString();
    }

    window.removeFromDesktop();
    XCloseDisplay (otherClient);
}

TEST (FrameClock, APaintAskedForAtOnceGoesAheadWhenTheLastOnesNoticeWaitsInXlibsQueue)
{
    // A window that paints on a timer of its own, at once, as the plug-in's editor does.
    CountingWindow window;
    window.setBounds (100, 100, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);
    wakesOver (500);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto paintAtOnce = [&]
    {
        const auto before = window.paints;
        window.repaint();
        peer->performAnyPendingRepaintsNow();
        return window.paints - before;
    };

    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE (frame);
        ASSERT_EQ (paintAtOnce(), 1);

        // A round trip reads the server's notice that the copy to the screen is done into
        // Xlib's queue, where the connection's fd no longer signals it.
        juce::Desktop::getMousePosition();
    }

    window.removeFromDesktop();
}
} // namespace

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

// A window that stops repainting when nothing moves must still follow what the X server
// tells it: events that an Xlib round trip has already read from the connection are
// handled when the message loop goes idle, not only when more X traffic comes in.
namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TEST (XEventQueue, AnEventReadByARoundTripIsHandledWhenTheLoopGoesIdle)
{
    Display* otherClient = XOpenDisplay (nullptr);
    ASSERT_NE (otherClient, nullptr) << "no X display";

    juce::Component window;
    window.setBounds (100, 100, 200, 120);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessageLoopFor (500); // mapped, painted, quiet

    const auto handle = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getWindowHandle()));
    ASSERT_NE (handle, 0u);

    // Another client moves the window; once its request is done, the server has sent the
    // window's owner the notification of the move.
    XMoveWindow (otherClient, handle, 321, 234);
    XSync (otherClient, False);

    // A round trip on the window's own connection reads that notification into Xlib's
    // queue before the reply, where the connection's fd no longer signals it.
    juce::Desktop::getMousePosition();

    runMessageLoopFor (400);
    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (321, 234));

    window.removeFromDesktop();
    XCloseDisplay (otherClient);
}
} // namespace

// The built standalone app on the test's X display, with no audio device to be had: its
// window opens, it says that there is no device, and it quits when its window is closed.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>

namespace
{
/** Top-level windows of the display whose name is exactly `name`. */
std::vector<Window> windowsNamed (Display* display, const juce::String& name)
{
    std::vector<Window> found;
    Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
        return found;

    for (unsigned int i = 0; i < count; ++i)
    {
        XTextProperty text {};
        if (XGetWMName (display, children[i], &text) != 0 && text.value != nullptr)
        {
            if (juce::String::fromUTF8 (reinterpret_cast<const char*> (text.value), (int) text.nitems) == name)
                found.push_back (children[i]);
            XFree (text.value);
        }
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

/** What a window manager sends when the user clicks a window's close button. */
void requestClose (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

template <typename Condition>
bool waitFor (Condition condition, int milliseconds)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
         juce::Time::getMillisecondCounter() < end;
         juce::Thread::sleep (50))
        if (condition())
            return true;

    return condition();
}
} // namespace

TEST (Standalone, OpensSaysThereIsNoAudioDeviceAndQuitsFromItsWindow)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";

    // A window manager creates these atoms before any app starts; JUCE only looks them
    // up, so on a bare test display they must exist before the app does.
    XInternAtom (display, "WM_PROTOCOLS", False);
    XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    // No JACK server by that name, and an ALSA configuration that defines no device.
    const auto emptyAlsa = juce::File::createTempFile ("asoundrc");
    emptyAlsa.replaceWithText ("");
    setenv ("JACK_DEFAULT_SERVER", "tarnwell-test-no-server", 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    setenv ("ALSA_CONFIG_PATH", emptyAlsa.getFullPathName().toRawUTF8(), 1);

    // Under AddressSanitizer the app is instrumented too; what ALSA, JACK and fontconfig
    // keep until exit is not the app's to free, so the leak check is left to the tests
    // that run the plug-in's own code.
    if (const auto* asan = std::getenv ("ASAN_OPTIONS"))
        setenv ("ASAN_OPTIONS", (juce::String (asan) + ":detect_leaks=0").toRawUTF8(), 1);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { TARNWELL_STANDALONE_APP }));

    const auto opened = waitFor ([&] { return ! windowsNamed (display, "Tarnwell").empty(); }, 30000);
    EXPECT_TRUE (opened) << "no window named Tarnwell appeared";
    EXPECT_TRUE (waitFor ([&] { return ! windowsNamed (display, "Tarnwell: no audio device").empty(); }, 10000))
        << "the app did not say that there is no audio device";

    for (const auto window : windowsNamed (display, "Tarnwell"))
        requestClose (display, window);

    const auto quit = app.waitForProcessToFinish (20000);
    EXPECT_TRUE (quit) << "the app did not quit after its window was closed";
    if (! quit)
        app.kill();
    else
        EXPECT_EQ (app.getExitCode(), 0u);

    const auto output = app.readAllProcessOutput();
    EXPECT_TRUE (output.contains ("No audio device could be opened")) << output;

    XCloseDisplay (display);
    emptyAlsa.deleteFile();
}

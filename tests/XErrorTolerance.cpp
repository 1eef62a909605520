// A console program that opens windows (the editor in-process, or the plug-in's view
// embedded by a host) gets X errors from them: JUCE installs its own lenient handler
// only in GUI applications, and Xlib's default handler would end the whole test run
// on the first error. So before main, and before any other Xlib call: make Xlib
// thread-safe and let errors pass. Kept apart from JUCE's headers, which clash with
// Xlib's macros.
#include <X11/Xlib.h>

namespace
{
int tolerateXErrors (Display*, XErrorEvent*)
{
    return 0;
}

[[maybe_unused]] const bool xlibReady = []
{
    XInitThreads();
    XSetErrorHandler (tolerateXErrors);
    return true;
}();
} // namespace

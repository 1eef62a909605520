// A console program that opens the plug-in's editor gets X errors from the plug-in's
// embedded child window (JUCE installs its own lenient handler only in GUI apps), and
// Xlib's default handler would end the whole test run on the first one. So before
// main, and before any other Xlib call: make Xlib thread-safe and let errors pass.
// Kept apart from JUCE's headers, which clash with Xlib's macros.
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

// The hosting library consists of JUCE's module code only; CMake needs one
// source of its own to create the archive.
namespace tarnwell_host_library {}

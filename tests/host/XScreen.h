#pragma once

#include <cstdint>
#include <vector>

namespace tarnwell::test
{
/** The pixels (0xRRGGBB, row by row) of a screen rectangle as the X server shows it:
    the way to see a plug-in's embedded window, which a snapshot of the host-side
    component cannot (it is drawn by the plug-in's own child window). Empty when the
    display cannot be read. */
std::vector<std::uint32_t> readScreen (int x, int y, int width, int height);
} // namespace tarnwell::test

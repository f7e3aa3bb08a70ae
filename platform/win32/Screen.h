#pragma once

#include "Win32.h"

namespace win32 {

// Moves `window` to the middle of the screen it is on (the main screen when
// it is on none), keeping its size.
void centreOnScreen(HWND window);

} // namespace win32

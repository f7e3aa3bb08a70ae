#pragma once

#include "Win32.h"

namespace win32 {

// Moves `window` to the middle of the screen it is on (the main screen when
// it is on none), keeping its size.
void centreOnScreen(HWND window);

// While it lives, the next window of this thread to be activated is moved to
// the middle of its screen as it comes up: a message box or a dialog places
// itself near its owner, or in a corner when it has none.
class CentreWhenActivated {
public:
    CentreWhenActivated();
    ~CentreWhenActivated();
    CentreWhenActivated(const CentreWhenActivated&) = delete;
    CentreWhenActivated& operator=(const CentreWhenActivated&) = delete;
};

} // namespace win32

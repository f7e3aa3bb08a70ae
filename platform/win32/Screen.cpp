/*
 * Centres windows on their monitor, at once or, through a CBT hook on the calling thread, at the
 * next activation. One file-wide handle holds the hook, so only one guard may live at a time.
 */
#include "Screen.h"

namespace {

HHOOK centringHook = nullptr;

LRESULT CALLBACK centreWhenActivated(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        win32::centreOnScreen(reinterpret_cast<HWND>(wParam));
        // Cleared before unhooking, so that the guard's destructor does not remove the hook a
        // second time.
        const HHOOK hook = centringHook;
        centringHook = nullptr;
        UnhookWindowsHookEx(hook);
        return 0;
    }
    return CallNextHookEx(centringHook, code, wParam, lParam);
}

} // namespace

namespace win32 {

void centreOnScreen(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame;
    GetWindowRect(window, &frame);
    const RECT& screen = monitor.rcMonitor;
    // A 400 by 200 frame on a 1920 by 1080 screen at 0,0 goes to 760,440.
    SetWindowPos(window, nullptr,
                 screen.left + (screen.right - screen.left - (frame.right - frame.left)) / 2,
                 screen.top + (screen.bottom - screen.top - (frame.bottom - frame.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CentreWhenActivated::CentreWhenActivated() {
    centringHook = SetWindowsHookExW(WH_CBT, &centreWhenActivated, nullptr, GetCurrentThreadId());
}

CentreWhenActivated::~CentreWhenActivated() {
    if (centringHook) {
        UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
}

} // namespace win32

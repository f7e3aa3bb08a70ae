// The baseline of the start-up benchmark: the least a Win32 program with a
// window does, one fixed-size window holding one label, in the same font,
// shown and waiting for input.

#include <windows.h>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing the window destroys it but does not end the loop in wWinMain; the WM_QUIT posted
    // here does, and without it the process would stay alive windowless.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassW(&windowClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, 503, 363};
    // 503 by 363 is the client area: the call widens the rectangle by borders and caption, taking
    // left and top below zero, hence the subtractions in the next call.
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window = CreateWindowW(L"BareWindow", L"Bare", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, instance, nullptr);
    const HWND label = CreateWindowW(L"STATIC", L"Location of WINCMD.INI :", WS_CHILD | WS_VISIBLE,
                                     24, 8, 125, 13, window, nullptr, instance, nullptr);
    LOGFONTW font{};
    // Negative, so that 11 pixels is the character height and not the cell height.
    font.lfHeight = -11;
    lstrcpyW(font.lfFaceName, L"Tahoma");
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectW(&font)), FALSE);
    ShowWindow(window, show);
    // Paints now, ahead of the loop, instead of when the message queue runs empty.
    UpdateWindow(window);
    MSG message;
    // Zero means WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// The baseline the program's start-up is held to: the same window and its 18
// controls, made by plain CreateWindowExW calls in one function, in the same
// places, captions and fonts, with the program's own resources (icon and
// manifest, so that the same common controls and scaling apply), and no code
// of ours. The controls come from the window description itself, through a
// table made from it at build time (PlainWindow.cmake). The lists and boxes
// stay empty: filling them is the program's work.

// The wide functions and names, as the program's own layer takes them.
#define UNICODE
#define _UNICODE
#include <windows.h>

// After windows.h, whose types it uses.
#include <commctrl.h>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One control of the window, as the window description gives it
// (PlainControls.h is made from it at build time).
enum class Kind { bevel, label, button, list, combo };

struct PlainControl {
    Kind kind;
    const wchar_t* caption;
    int left, top, width, height;
    bool bold;
    bool wrapped;
};

#include "PlainControls.h"

struct SystemClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle;
};

// The system's own control for each kind, styled as the program's are.
SystemClass systemClassOf(const PlainControl& control) {
    switch (control.kind) {
    case Kind::bevel:
        return {L"STATIC", SS_SUNKEN, 0};
    case Kind::label: {
        const DWORD lines = control.wrapped ? SS_LEFT : SS_LEFTNOWORDWRAP;
        return {L"STATIC", SS_NOPREFIX | lines, 0};
    }
    case Kind::button:
        return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case Kind::list:
        return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE};
    case Kind::combo:
        return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    }
    return {L"STATIC", 0, 0};
}

HFONT tahoma(int dpi, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(11, dpi, USER_DEFAULT_SCREEN_DPI);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(font.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&font);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // As every program with a manifest for the common controls' version 6 does.
    INITCOMMONCONTROLSEX commonControls{};
    commonControls.dwSize = sizeof commonControls;
    commonControls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&commonControls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"PlainWindow";
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&windowClass);

    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto scaled = [dpi](int pixels) {
        return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI);
    };

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, scaled(formClientWidth), scaled(formClientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window = CreateWindowExW(0, L"PlainWindow", formCaption, style,
                                        work.left + (work.right - work.left - width) / 2,
                                        work.top + (work.bottom - work.top - height) / 2, width,
                                        height, nullptr, nullptr, instance, nullptr);

    const HFONT regular = tahoma(dpi, false);
    const HFONT bold = tahoma(dpi, true);
    HWND firstFocus = nullptr;
    int id = 1;
    for (const PlainControl& control : plainControls) {
        const SystemClass system = systemClassOf(control);
        const HWND child = CreateWindowExW(
            system.exStyle, system.name, control.caption,
            system.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scaled(control.left),
            scaled(control.top), scaled(control.width), scaled(control.height), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(control.bold ? bold : regular),
                     FALSE);
        if (!firstFocus && (system.style & WS_TABSTOP))
            firstFocus = child;
    }

    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(firstFocus);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(regular);
    DeleteObject(bold);
    return 0;
}

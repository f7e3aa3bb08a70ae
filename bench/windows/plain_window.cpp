// The baseline the program's start-up is held to: the same window and its 18
// controls, made by plain CreateWindowExW calls in one function, in the same
// places and fonts, with the program's own resources (icon and manifest, so
// that the same common controls and scaling apply), and no code of ours.
// The lists and boxes stay empty: filling them is the program's work.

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

struct Control {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    DWORD exStyle;
    int left, top, width, height;
    bool bold;
};

constexpr DWORD labelStyle = SS_NOPREFIX | SS_LEFTNOWORDWRAP;
constexpr DWORD wrappedLabelStyle = SS_NOPREFIX | SS_LEFT;
constexpr DWORD listStyle = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD comboStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// In the order of the window description; the later lies above the earlier.
constexpr Control controls[] = {
    {L"STATIC", L"", SS_SUNKEN, 0, 344, 312, 153, 49, false},
    {L"STATIC", L"", SS_SUNKEN, 0, 344, 112, 153, 97, false},
    {L"STATIC", L"", SS_SUNKEN, 0, 0, 64, 337, 297, false},
    {L"STATIC", L"", SS_SUNKEN, 0, 0, 0, 503, 57, false},
    {L"STATIC", L"Location of WINCMD.INI :", labelStyle, 0, 24, 8, 125, 13, false},
    {L"STATIC", L"", labelStyle, 0, 155, 8, 6, 17, false},
    {L"STATIC",
     L"Choose an icon library...             Double-click the selected file to install it.",
     wrappedLabelStyle, 0, 56, 72, 209, 25, false},
    {L"STATIC", L"This program was made by:", labelStyle, 0, 352, 88, 132, 13, false},
    {L"STATIC", L"Tolvane project", labelStyle, 0, 352, 120, 121, 13, true},
    {L"STATIC", L"Bergen, Norway, 2026", labelStyle, 0, 352, 136, 119, 13, false},
    {L"STATIC", L"tolvane@example.org", labelStyle, 0, 352, 168, 142, 13, false},
    {L"STATIC", L"www.example.org", labelStyle, 0, 352, 184, 90, 13, false},
    {L"STATIC", L"Tolvane version 0.2", wrappedLabelStyle, 0, 352, 320, 137, 33, true},
    {L"BUTTON", L"Change...", BS_PUSHBUTTON | WS_TABSTOP, 0, 24, 32, 113, 17, false},
    {L"LISTBOX", L"", listStyle, WS_EX_CLIENTEDGE, 168, 120, 145, 209, false},
    {L"LISTBOX", L"", listStyle, WS_EX_CLIENTEDGE, 16, 120, 145, 209, false},
    {L"COMBOBOX", L"", comboStyle, 0, 168, 336, 145, 21, false},
    {L"COMBOBOX", L"", comboStyle, 0, 16, 336, 145, 19, false},
};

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
    RECT frame{0, 0, scaled(503), scaled(363)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window = CreateWindowExW(0, L"PlainWindow", L"Tolvane", style,
                                        work.left + (work.right - work.left - width) / 2,
                                        work.top + (work.bottom - work.top - height) / 2, width,
                                        height, nullptr, nullptr, instance, nullptr);

    const HFONT regular = tahoma(dpi, false);
    const HFONT bold = tahoma(dpi, true);
    HWND firstFocus = nullptr;
    int id = 1;
    for (const Control& control : controls) {
        const HWND child = CreateWindowExW(
            control.exStyle, control.className, control.text,
            control.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, scaled(control.left),
            scaled(control.top), scaled(control.width), scaled(control.height), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(control.bold ? bold : regular),
                     FALSE);
        if (!firstFocus && (control.style & WS_TABSTOP))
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

/*
 * Draws a sunken frame in a child window of its own class, registered when the first bevel is
 * created. That class has only the default procedure; painting and hit testing reach Message
 * through the procedure TControl installs.
 */
#include "TBevel.h"

namespace {

constexpr wchar_t bevelClass[] = L"TolvaneBevel";

void registerBevelClass() {
    static const bool registered = [] {
        WNDCLASSEXW bevel{};
        bevel.cbSize = sizeof bevel;
        bevel.hInstance = GetModuleHandleW(nullptr);
        bevel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        bevel.lpfnWndProc = DefWindowProcW;
        bevel.lpszClassName = bevelClass;
        return RegisterClassExW(&bevel) != 0;
    }();
    (void)registered;
}

} // namespace

HWND TBevel::CreateWindowHandle(HWND parent, int id) {
    registerBevelClass();
    return MakeChild(bevelClass, L"", 0, 0, parent, id);
}

bool TBevel::Message(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& result) {
    switch (message) {
    case WM_ERASEBKGND:
        // The window behind shows through; it has painted there already.
        result = 1;
        return true;
    case WM_PAINT: {
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Handle(), &paint);
        RECT box;
        GetClientRect(Handle(), &box);
        DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
        EndPaint(Handle(), &paint);
        result = 0;
        return true;
    }
    case WM_NCHITTEST:
        // The hit test goes on to the window beneath, so the frame takes no clicks.
        result = HTTRANSPARENT;
        return true;
    default:
        return false;
    }
}

#include "TControl.h"

#include "TForm.h"
#include "WideText.h"

#include <oleacc.h>

TControl::TControl(TForm& owner)
    : owner_(owner) {}

TControl::~TControl() {
    releaseHandle();
}

// The window goes back to its class's procedure: it may outlive the control.
void TControl::releaseHandle() {
    if (!handle_)
        return;
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
}

void TControl::setBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_)
        Rescale();
}

void TControl::setFont(TFont font) {
    font_ = std::move(font);
    ownFont_ = true;
    if (handle_)
        Rescale();
}

const TFont& TControl::Font() const {
    return ownFont_ ? font_ : owner_.Font();
}

int TControl::Scaled(int designPixels) const {
    return owner_.Scaled(designPixels);
}

HFONT TControl::FontHandle() const {
    return owner_.FontHandle(Font());
}

RECT TControl::DeviceBounds() const {
    return {Scaled(left_), Scaled(top_), Scaled(left_ + width_), Scaled(top_ + height_)};
}

void TControl::CreateHandle(int id) {
    handle_ = CreateWindowHandle(owner_.Handle(), id);
    if (!handle_)
        return;
    // Subclassed through the window's own fields rather than SetWindowSubclass,
    // which finds its data with GetProp on every message: a call to the
    // window server under Wine, which made filling a list of 20,000 names
    // take several times as long as with the list's own procedure.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    systemProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::WindowProc)));
    Rescale();
}

HWND TControl::MakeChild(const wchar_t* className, const std::wstring& text, DWORD style,
                         DWORD exStyle, HWND parent, int id) {
    // Made where the design puts it: each call to the system costs the start.
    // WS_CLIPSIBLINGS: a control never paints over one that lies above it.
    const RECT bounds = DeviceBounds();
    placed_ = bounds;
    if (TakesFocus())
        style |= WS_TABSTOP;
    return CreateWindowExW(
        exStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
        bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void TControl::Rescale() {
    if (!handle_)
        return;
    const bool shown = IsWindowVisible(owner_.Handle());
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), shown);
    const RECT bounds = DeviceBounds();
    if (!HasBounds(bounds))
        SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = bounds;
}

bool TControl::HasBounds(const RECT& bounds) const {
    RECT now;
    GetWindowRect(handle_, &now);
    MapWindowPoints(nullptr, owner_.Handle(), reinterpret_cast<POINT*>(&now), 2);
    return EqualRect(&now, &bounds) != FALSE;
}

// The names are handed to the system's accessibility service only when an
// assistive technology first asks, so that a start without one costs nothing.
void TControl::describeForAssistiveTechnology() {
    described_ = true;
    if (accessibleName_.empty() && accessibleDescription_.empty())
        return;
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        const auto describe = [&](const MSAAPROPID& property, const std::string& text) {
            if (!text.empty())
                services->SetHwndPropStr(handle_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         property, win32::wide(text).c_str());
        };
        describe(PROPID_ACC_NAME, accessibleName_);
        describe(PROPID_ACC_DESCRIPTION, accessibleDescription_);
        services->Release();
    }
    if (SUCCEEDED(initialised))
        CoUninitialize();
}

LRESULT CALLBACK TControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_GETOBJECT && !control->described_)
        control->describeForAssistiveTechnology();
    LRESULT result = 0;
    bool handled = false;
    TApplication::Guarded([&] { handled = control->Message(message, wParam, lParam, result); });
    if (handled)
        return result;
    const WNDPROC systemProc = control->systemProc_;
    if (message == WM_NCDESTROY)
        control->releaseHandle();
    return CallWindowProcW(systemProc, window, message, wParam, lParam);
}

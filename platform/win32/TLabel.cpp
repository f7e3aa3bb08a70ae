#include "TLabel.h"

#include "WideText.h"

#include <algorithm>

HWND TLabel::CreateWindowHandle(HWND parent, int id) {
    // No "&" mnemonics: a caption may be a file name.
    const DWORD style = SS_NOPREFIX | (wordWrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP);
    return MakeChild(L"STATIC", win32::wide(caption_), style, 0, parent, id);
}

void TLabel::setCaption(const std::string& caption) {
    caption_ = caption;
    const HWND label = Handle();
    if (!label)
        return;
    // What the old caption covered is drawn again from behind: a transparent
    // label does not erase it itself, and a shorter caption leaves some bare.
    RECT old;
    GetWindowRect(label, &old);
    MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&old), 2);
    SetWindowTextW(label, win32::wide(caption_).c_str());
    Rescale();
    RedrawWindow(GetParent(label), &old, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

SIZE TLabel::measure() const {
    const HWND label = Handle();
    const HDC dc = GetDC(label);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    // Measured as the system draws it, so that the size fits the ink.
    const std::wstring text = win32::wide(caption_.empty() ? std::string(" ") : caption_);
    RECT bounds{0, 0, Scaled(Width()), 0};
    const UINT format =
        DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, format);
    SelectObject(dc, oldFont);
    ReleaseDC(label, dc);
    return {caption_.empty() ? 0 : bounds.right - bounds.left, bounds.bottom - bounds.top};
}

RECT TLabel::DeviceBounds() const {
    RECT bounds = TControl::DeviceBounds();
    if (!autoSize_ || !Handle())
        return bounds;
    const SIZE text = measure();
    // A wrapped label keeps its width and grows downwards.
    if (!wordWrap_)
        bounds.right = std::max(bounds.right, bounds.left + text.cx);
    bounds.bottom = std::max(bounds.bottom, bounds.top + text.cy);
    return bounds;
}

HBRUSH TLabel::ColorStatic(HDC dc) {
    if (!transparent_)
        return nullptr;
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

#pragma once

#include "TObject.h"
#include "Win32.h"

#include <string>
#include <string_view>

class TForm;

// A font as the window description gives it: its face, its size in points
// and whether it is bold. The system's font is made from it at the window's
// scale (8 points are 11 pixels at 96 dots per inch).
struct TFont {
    std::string Name;
    int Size = 8;
    bool Bold = false;

    friend bool operator==(const TFont&, const TFont&) = default;
};

// A control of a window: one system window in its owner's client area.
//
// The window description sets its name, place, size and other properties
// first; the system's window is made later, when the owning window is loaded
// (CreateHandle), in the order of the description, which is also the order
// in which Tab moves through the controls. Places and sizes are given in
// pixels of the design at 96 dots per inch and scaled to the window's own.
class TControl : public TObject {
public:
    explicit TControl(TForm& owner);
    ~TControl() override;

    TForm& Owner() const { return owner_; }

    const std::string& Name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // In pixels of the design, relative to the owner's client area.
    void setBounds(int left, int top, int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // A font of the control's own; without one it takes its window's.
    void setFont(TFont font);
    const TFont& Font() const;

    // What assistive technology says the control is and does.
    const std::string& AccessibleName() const { return accessibleName_; }
    void setAccessibleName(std::string name) { accessibleName_ = std::move(name); }
    const std::string& AccessibleDescription() const { return accessibleDescription_; }
    void setAccessibleDescription(std::string description) {
        accessibleDescription_ = std::move(description);
    }

    // The system's window; null until the owner is loaded.
    HWND Handle() const { return handle_; }
    // Whether Tab reaches the control (WS_TABSTOP).
    virtual bool TakesFocus() const { return false; }

    // What the owning window calls.
    // Makes the system's window, as the child of the owner's with `id`.
    void CreateHandle(int id);
    // Once every control of the window exists: links to other controls.
    virtual void Loaded() {}
    // The form has been activated.
    virtual void Activated() {}
    // Places the control and sets its font again at the window's present scale.
    virtual void Rescale();
    // A notification of the control to its window (WM_COMMAND).
    virtual void Command(WORD /*code*/) {}
    // An owner-drawn control's items.
    virtual void MeasureItem(MEASUREITEMSTRUCT& /*item*/) {}
    virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
    // The brush behind a static control's text, or null for the system's own.
    virtual HBRUSH ColorStatic(HDC /*dc*/) { return nullptr; }

protected:
    // Makes the system's window of this kind of control (MakeChild).
    virtual HWND CreateWindowHandle(HWND parent, int id) = 0;
    HWND MakeChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                   HWND parent, int id);

    // A message to the control's own window, before the system's handling:
    // true when handled, with `result` as the answer.
    virtual bool Message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                         LRESULT& /*result*/) {
        return false;
    }

    // Design pixels at the window's present scale.
    int Scaled(int designPixels) const;
    // The system's font for this control at the window's present scale.
    HFONT FontHandle() const;
    // The control's rectangle in the owner's client area, in device pixels;
    // a control that sizes itself may make it larger than the design's.
    virtual RECT DeviceBounds() const;
    // Whether the system's window has `bounds` already, so that it need not
    // be placed again.
    virtual bool HasBounds(const RECT& bounds) const;
    // The bounds the system's window was last given.
    const RECT& PlacedBounds() const { return placed_; }

private:
    // Every message of the control's window passes here first: the window
    // keeps the control in GWLP_USERDATA and the system's procedure is
    // called after.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void releaseHandle();
    void describeForAssistiveTechnology();

    TForm& owner_;
    RECT placed_{};
    std::string name_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool ownFont_ = false;
    TFont font_;
    std::string accessibleName_;
    std::string accessibleDescription_;
    bool described_ = false;
    HWND handle_ = nullptr;
    // The procedure of the control's class, which handles what this layer does not.
    WNDPROC systemProc_ = nullptr;
};

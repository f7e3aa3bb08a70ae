#pragma once

#include "TApplication.h"
#include "TControl.h"
#include "TObject.h"
#include "Win32.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// The base of the program's windows. The window description sets the frame,
// the place on screen, the font and the controls; the derived window then
// calls Loaded(), binds its handlers to the controls' events and calls
// DoCreate(). The window is shown by the application's event loop.
//
// The client area keeps the design's size in pixels at 96 dots per inch and
// grows with the scale of the screen it is on: the program declares itself
// aware of each monitor's scale, so the system never stretches a bitmap of it,
// and its icon is the program's image drawn nearest the size of that scale.
class TForm : public TObject {
public:
    enum TFormBorderStyle { bsSizeable, bsSingle };
    enum TPosition { poDesigned, poScreenCenter };
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };

    TForm();
    ~TForm() override;

    const std::string& Name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The title bar's text.
    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption);

    // In pixels of the design.
    void setClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    // The font of every control without one of its own.
    const TFont& Font() const { return font_; }
    void setFont(TFont font) { font_ = std::move(font); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    int BorderIcons() const { return borderIcons_; }
    void setBorderIcons(int icons) { borderIcons_ = icons; }
    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }

    const std::string& AccessibleDescription() const { return accessibleDescription_; }
    void setAccessibleDescription(std::string description) {
        accessibleDescription_ = std::move(description);
    }

    // Makes a component that the window owns (a control or a dialog), as
    // loading the window description does; controls in the order of the
    // description.
    template <typename Component> Component* Own() {
        auto component = std::make_unique<Component>(*this);
        Component* made = component.get();
        if constexpr (std::is_base_of_v<TControl, Component>)
            controls_.push_back(made);
        components_.push_back(std::move(component));
        return made;
    }

    // The controls in the order of their creation.
    const std::vector<TControl*>& Controls() const { return controls_; }
    TControl* FindControl(std::string_view name) const;

    // The system's window; null until loaded, and again once closed.
    HWND Handle() const { return handle_; }
    // Dots per inch of the screen the window is on; 96 before it is loaded.
    UINT Dpi() const { return dpi_; }
    // Design pixels at the window's present scale.
    int Scaled(int designPixels) const;
    // The system's font for `font` at the window's present scale, kept as
    // long as the scale holds.
    HFONT FontHandle(const TFont& font);

    // Shows the window; the first time at its place (centred on the screen
    // when the description says so), with the focus on the first control.
    void Show();

    // The creation handler, run by DoCreate().
    TNotifyEvent OnCreate;

protected:
    // After the window description is loaded: makes the system's window and
    // then the controls' in the description's order, links the controls
    // that name each other, and lets them take their sizes.
    void Loaded();
    // Runs OnCreate as the window's creation does: an error in it is shown,
    // and the window is still created.
    void DoCreate() { TApplication::Dispatch(OnCreate, this); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    TControl* controlById(UINT_PTR id) const;
    TControl* controlByHandle(HWND handle) const;
    DWORD style() const;
    SIZE frameSize() const;
    void place();
    void changeDpi(UINT dpi, const RECT& suggested);
    void setIcons();
    void dropFonts();
    int fittedTextPixels() const;
    int textPixels(const TFont& font) const;

    std::string name_;
    std::string caption_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TFont font_{"Tahoma", 8, false};
    // The design's text height in pixels at 96 dots per inch, or less where
    // the face found is wider than the designed one (see fittedTextPixels).
    int textPixels_ = 0;
    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    std::string accessibleDescription_;

    std::vector<std::unique_ptr<TObject>> components_;
    std::vector<TControl*> controls_;
    HWND handle_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool shown_ = false;
    // The control that had the focus when the window was last deactivated.
    HWND focus_ = nullptr;
    struct FontKey {
        TFont font;
        UINT dpi;
        friend bool operator<(const FontKey& a, const FontKey& b) {
            return std::tie(a.font.Name, a.font.Size, a.font.Bold, a.dpi) <
                   std::tie(b.font.Name, b.font.Size, b.font.Bold, b.dpi);
        }
    };
    std::map<FontKey, HFONT> fonts_;
    // The program's icon at the window's scale, for its title bar and the
    // task switcher.
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

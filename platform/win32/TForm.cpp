#include "TForm.h"

#include "CaptionLayout.h"
#include "Screen.h"
#include "TLabel.h"
#include "WideText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr wchar_t windowClass[] = L"TolvaneForm";

// The scale-aware functions exist from Windows 10 on; before, the whole
// system has one scale.
using GetDpiForSystemFunction = UINT(WINAPI*)();
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

template <typename Function> Function user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
               : nullptr;
}

UINT systemDpi() {
    static const auto getDpiForSystem = user32Function<GetDpiForSystemFunction>("GetDpiForSystem");
    if (getDpiForSystem)
        if (const UINT dpi = getDpiForSystem())
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT dpiOf(HWND window) {
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    return systemDpi();
}

// The side of the system's icons of `metric` (SM_CXICON, SM_CXSMICON) on a
// screen of `dpi` dots per inch.
int iconSide(int metric, UINT dpi) {
    static const auto forDpi =
        user32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (forDpi)
        return forDpi(metric, dpi);
    return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

void registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClassInfo{};
        windowClassInfo.cbSize = sizeof windowClassInfo;
        windowClassInfo.style = CS_DBLCLKS;
        windowClassInfo.hInstance = GetModuleHandleW(nullptr);
        windowClassInfo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClassInfo.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClassInfo.lpszClassName = windowClass;
        // The program's main icon, at the sizes the system shows.
        windowClassInfo.hIcon = static_cast<HICON>(
            LoadImageW(windowClassInfo.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        windowClassInfo.hIconSm = static_cast<HICON>(LoadImageW(
            windowClassInfo.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        windowClassInfo.lpfnWndProc = DefWindowProcW;
        return RegisterClassExW(&windowClassInfo) != 0;
    }();
    (void)registered;
}

} // namespace

TForm::TForm() = default;

TForm::~TForm() {
    if (handle_) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
    dropFonts();
    for (const HICON icon : {bigIcon_, smallIcon_})
        if (icon)
            DestroyIcon(icon);
}

// The program's icon in the sizes the title bar and the task switcher show at
// the window's scale, each taken from the image drawn nearest that size
// rather than stretched from a small one.
void TForm::setIcons() {
    // The class's icons have the sizes of the system's scale: a window at
    // that scale shows them as they are, and each icon given to a window
    // costs the window server a copy of its pixels.
    if (!bigIcon_ && !smallIcon_ && iconSide(SM_CXICON, dpi_) == GetSystemMetrics(SM_CXICON) &&
        iconSide(SM_CXSMICON, dpi_) == GetSystemMetrics(SM_CXSMICON))
        return;
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const auto load = [&](int metric) {
        const int side = iconSide(metric, dpi_);
        return static_cast<HICON>(
            LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
    };
    const auto replace = [&](HICON& kept, WPARAM kind, HICON icon) {
        if (!icon)
            return;
        SendMessageW(handle_, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
        if (kept)
            DestroyIcon(kept);
        kept = icon;
    };
    replace(bigIcon_, ICON_BIG, load(SM_CXICON));
    replace(smallIcon_, ICON_SMALL, load(SM_CXSMICON));
}

void TForm::setCaption(std::string caption) {
    caption_ = std::move(caption);
    if (handle_)
        SetWindowTextW(handle_, win32::wide(caption_).c_str());
}

void TForm::setClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

TControl* TForm::FindControl(std::string_view name) const {
    const auto found =
        std::find_if(controls_.begin(), controls_.end(),
                     [&](const TControl* control) { return control->Name() == name; });
    return found == controls_.end() ? nullptr : *found;
}

int TForm::Scaled(int designPixels) const {
    return MulDiv(designPixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

namespace {

LOGFONTW describe(const TFont& font, int pixelHeight) {
    LOGFONTW description{};
    description.lfHeight = -pixelHeight;
    description.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = win32::wide(font.Name);
    face.copy(description.lfFaceName, LF_FACESIZE - 1);
    return description;
}

int designedPixels(const TFont& font) {
    return MulDiv(font.Size, USER_DEFAULT_SCREEN_DPI, 72);
}

} // namespace

int TForm::textPixels(const TFont& font) const {
    const int designed = designedPixels(font_);
    return textPixels_ == 0 || textPixels_ == designed
               ? designedPixels(font)
               : MulDiv(designedPixels(font), textPixels_, designed);
}

HFONT TForm::FontHandle(const TFont& font) {
    const FontKey key{font, dpi_};
    if (const auto found = fonts_.find(key); found != fonts_.end())
        return found->second;
    // The design's height in pixels (8 points are 11 at 96 dots per inch),
    // scaled as every other length of the design, so that text keeps its
    // designed proportions to the controls at any scale.
    const LOGFONTW description = describe(font, Scaled(textPixels(font)));
    const HFONT made = CreateFontIndirectW(&description);
    fonts_.emplace(key, made);
    return made;
}

// Where the face the system finds for the design's is wider than it (a
// prefix without Tahoma gets a stand-in), the texts are drawn at the largest
// size, measured at the design's scale, at which every designed caption
// keeps to its designed room; Tahoma's metrics fit at the designed size.
int TForm::fittedTextPixels() const {
    std::vector<captions::Box> places;
    std::vector<bool> labels;
    for (const TControl* control : controls_) {
        places.push_back({control->Left(), control->Top(), control->Left() + control->Width(),
                          control->Top() + control->Height()});
        labels.push_back(dynamic_cast<const TLabel*>(control) != nullptr);
    }
    const std::vector<double> rooms = captions::designedRooms(places, labels, clientWidth_);
    const int designed = designedPixels(font_);
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return designed;
    const auto fitsAt = [&](int pixels) {
        bool fits = true;
        for (std::size_t which = 0; which < controls_.size() && fits; ++which) {
            const auto* label = dynamic_cast<const TLabel*>(controls_[which]);
            if (!label)
                continue;
            const LOGFONTW description =
                describe(label->Font(), MulDiv(designedPixels(label->Font()), pixels, designed));
            const HFONT font = CreateFontIndirectW(&description);
            const HGDIOBJ old = SelectObject(dc, font);
            fits = label->FitsDesignedPlace(dc, static_cast<int>(rooms[which]));
            SelectObject(dc, old);
            DeleteObject(font);
        }
        return fits;
    };
    const int fitted = captions::fittingPixelSize(designed, designed * 3 / 4, fitsAt);
    DeleteDC(dc);
    return fitted;
}

void TForm::dropFonts() {
    for (const auto& [key, font] : fonts_)
        DeleteObject(font);
    fonts_.clear();
}

DWORD TForm::style() const {
    DWORD style = WS_OVERLAPPED | WS_CAPTION;
    if (borderStyle_ == bsSizeable)
        style |= WS_THICKFRAME;
    if (borderIcons_ & biSystemMenu)
        style |= WS_SYSMENU;
    if (borderIcons_ & biMinimize)
        style |= WS_MINIMIZEBOX;
    if (borderIcons_ & biMaximize)
        style |= WS_MAXIMIZEBOX;
    return style;
}

// The outer size of a window whose client area has the design's size at the
// present scale.
SIZE TForm::frameSize() const {
    RECT frame{0, 0, Scaled(clientWidth_), Scaled(clientHeight_)};
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    if (adjustForDpi)
        adjustForDpi(&frame, style(), FALSE, 0, dpi_);
    else
        AdjustWindowRectEx(&frame, style(), FALSE, 0);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::Loaded() {
    registerWindowClass();
    textPixels_ = fittedTextPixels();
    // Made at its size for the system's scale, which is the scale of the
    // screen it opens on unless that screen has its own; only then is it
    // sized again.
    dpi_ = systemDpi();
    const SIZE designed = frameSize();
    handle_ = CreateWindowExW(0, windowClass, win32::wide(caption_).c_str(), style(), CW_USEDEFAULT,
                              CW_USEDEFAULT, designed.cx, designed.cy, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!handle_)
        return;
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::WindowProc));
    if (const UINT dpi = dpiOf(handle_); dpi != dpi_) {
        dpi_ = dpi;
        const SIZE size = frameSize();
        SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    setIcons();

    // Where controls overlap, the later one lies above the earlier one: a
    // label above the bevel that frames it, a list above its bevel. The system
    // puts each new control below the ones before it, and takes the tab order
    // from the top down, so the controls that take the focus are made first,
    // in their order, on top (none of them overlaps another); then the ones
    // that never take it, from the last to the first, each below the one
    // after it. Made in that order, no control need be moved in the stack
    // afterwards: each move is a call to the window server under Wine. Each
    // keeps its place in the design as its identifier.
    const auto make = [this](std::size_t index) {
        controls_[index]->CreateHandle(static_cast<int>(index) + 1);
    };
    for (std::size_t index = 0; index < controls_.size(); ++index)
        if (controls_[index]->TakesFocus())
            make(index);
    for (std::size_t index = controls_.size(); index-- > 0;)
        if (!controls_[index]->TakesFocus())
            make(index);
    for (TControl* control : controls_)
        control->Loaded();
}

void TForm::place() {
    if (position_ == poScreenCenter)
        win32::centreOnScreen(handle_);
}

void TForm::Show() {
    if (!handle_)
        return;
    if (!shown_) {
        shown_ = true;
        place();
    }
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
    if (!focus_)
        for (TControl* control : controls_)
            if (control->Handle() && control->TakesFocus()) {
                SetFocus(control->Handle());
                break;
            }
}

void TForm::changeDpi(UINT dpi, const RECT& suggested) {
    const auto oldFonts = std::move(fonts_);
    fonts_.clear();
    dpi_ = dpi;
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (TControl* control : controls_)
        control->Rescale();
    for (const auto& [key, font] : oldFonts)
        DeleteObject(font);
    setIcons();
    InvalidateRect(handle_, nullptr, TRUE);
}

TControl* TForm::controlById(UINT_PTR id) const {
    return id >= 1 && id <= controls_.size() ? controls_[id - 1] : nullptr;
}

TControl* TForm::controlByHandle(HWND handle) const {
    const auto found =
        std::find_if(controls_.begin(), controls_.end(),
                     [&](const TControl* control) { return control->Handle() == handle; });
    return found == controls_.end() ? nullptr : *found;
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    TApplication::Guarded([&] { result = form->handle(message, wParam, lParam); });
    return result;
}

LRESULT TForm::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (lParam)
            if (TControl* control = controlById(LOWORD(wParam))) {
                control->Command(HIWORD(wParam));
                return 0;
            }
        break;
    case WM_MEASUREITEM: {
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (TControl* control = controlById(item.CtlID)) {
            control->MeasureItem(item);
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (TControl* control = controlById(item.CtlID)) {
            control->DrawItem(item);
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
        if (TControl* control = controlByHandle(reinterpret_cast<HWND>(lParam)))
            if (const HBRUSH brush = control->ColorStatic(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            for (TControl* control : controls_)
                control->Activated();
        // The focus comes back to the control that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            focus_ = GetFocus();
        } else if (focus_ && IsWindow(focus_)) {
            SetFocus(focus_);
            return 0;
        }
        break;
    case WM_DPICHANGED:
        changeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_NCDESTROY: {
        const HWND window = handle_;
        handle_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (TApplication* application = TApplication::instance())
            if (application->MainForm() == this)
                PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

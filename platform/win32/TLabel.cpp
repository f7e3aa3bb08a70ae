#include "TLabel.h"

#include "CaptionLayout.h"
#include "MeasuringDc.h"
#include "TForm.h"
#include "WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

captions::Box boxOf(const RECT& rect) {
    return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
            static_cast<int>(rect.bottom)};
}

} // namespace

HWND TLabel::CreateWindowHandle(HWND parent, int id) {
    shown_ = shownText();
    // No "&" mnemonics: a caption may be a file name. The system never
    // breaks lines itself: it would break after a hyphen too. SS_NOTIFY: the
    // pointer resting on it reaches its tooltip.
    return MakeChild(L"STATIC", shown_, SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, parent, id);
}

void TLabel::Rescale() {
    // Lines break anew in the font of the new scale.
    if (Handle()) {
        std::wstring text = shownText();
        if (text != shown_) {
            SetWindowTextW(Handle(), text.c_str());
            shown_ = std::move(text);
        }
    }
    TControl::Rescale();
    showCutCaption();
}

// A caption that runs past its window's edge is still there whole when the
// pointer rests on it; one that fits needs no tooltip.
void TLabel::showCutCaption() {
    const HWND label = Handle();
    if (!label)
        return;
    const HWND window = GetParent(label);
    RECT place;
    GetWindowRect(label, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    RECT client;
    GetClientRect(window, &client);
    const bool cut = captions::isCutAtTheEdge(boxOf(place), boxOf(client));
    if (!cut && !tip_)
        return;
    if (!tip_)
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!tip_)
        return;
    std::wstring text = win32::wide(caption_);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = text.data();
    SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (cut)
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

namespace {

// How far right the ink of `text` reaches, drawn in the font selected into
// `dc`, found on the drawn pixels. The text's extent does not tell: Wine
// draws Tahoma at 14 pixels (125 %) glyph by glyph further right than
// GetTextExtentExPointW puts them, so that "This program was made by:" inks
// up to column 179 where its extent and the last glyph's overhang end at 176.
int inkedWidth(HDC dc, std::wstring_view text, int extent) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int width = extent + 2 * metrics.tmAveCharWidth;
    const int height = metrics.tmHeight;
    BITMAPINFO image{};
    image.bmiHeader.biSize = sizeof image.bmiHeader;
    image.bmiHeader.biWidth = width;
    image.bmiHeader.biHeight = -height;
    image.bmiHeader.biPlanes = 1;
    image.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC memory = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateDIBSection(dc, &image, DIB_RGB_COLORS, &bits, nullptr, 0);
    int inked = 0;
    if (memory && bitmap && bits) {
        const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        const HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
        RECT all{0, 0, width, height};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(memory, RGB(0, 0, 0));
        SetBkMode(memory, TRANSPARENT);
        DrawTextW(memory, text.data(), static_cast<int>(text.size()), &all,
                  DT_NOPREFIX | DT_SINGLELINE | DT_EXPANDTABS);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int y = 0; y < height; ++y)
            for (int x = width - 1; x >= inked; --x)
                if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                    inked = x + 1;
                    break;
                }
        SelectObject(memory, oldFont);
        SelectObject(memory, oldBitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    return inked;
}

// How wide `text` is in the font selected into `dc` by its characters'
// advances, and the ink of its last glyph where it reaches past its advance.
int extentOf(HDC dc, std::wstring_view text) {
    if (text.empty())
        return 0;
    SIZE advance{};
    GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, nullptr,
                          &advance);
    const wchar_t last = text.back();
    ABC widths{};
    // A face of bitmaps has no such widths; its glyphs ink within their advances.
    const bool known =
        (last < 0xD800 || last > 0xDFFF) && GetCharABCWidthsW(dc, last, last, &widths);
    return static_cast<int>(advance.cx) + (known ? std::max(0, -widths.abcC) : 0);
}

// How wide `text` is drawn in the font selected into `dc`, so that no label
// cuts its last letters off.
int drawnWidth(HDC dc, std::wstring_view text) {
    const int extent = extentOf(dc, text);
    return text.empty() ? 0 : std::max(extent, inkedWidth(dc, text, extent));
}

// Whether `text` is drawn wider than `room`: its ink lies within two average
// characters of its extent, so only a text that ends that near `room` is
// drawn to see, as a wrapped label asks this of every line it tries.
bool drawnWiderThan(HDC dc, std::wstring_view text, int room) {
    const int extent = extentOf(dc, text);
    if (extent > room)
        return true;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return extent + 2 * metrics.tmAveCharWidth > room && inkedWidth(dc, text, extent) > room;
}

// `text` broken at spaces into lines no wider than `room` in the font
// selected into `dc`.
std::vector<std::wstring> linesOf(HDC dc, const std::wstring& text, int room) {
    const std::wstring_view whole(text);
    // Only whether a line is wider than `room` counts.
    const auto widthOf = [dc, whole, room](std::size_t from, std::size_t to) {
        return drawnWiderThan(dc, whole.substr(from, to - from), room) ? room + 1.0 : 0.0;
    };
    std::vector<std::wstring> lines;
    for (const captions::LineRange line : captions::linesBrokenAtSpaces(whole, room, widthOf))
        lines.emplace_back(whole.substr(line.from, line.to - line.from));
    return lines;
}

// How many lines a label `height` pixels high shows: a row counts as shown
// when most of it is, as a descender may be cut.
std::size_t rowsIn(int height, HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LONG lineHeight = std::max(1L, metrics.tmHeight);
    return static_cast<std::size_t>(std::max(1L, (height + lineHeight / 2) / lineHeight));
}

// What `memory` holds for `key`, worked out by `work` when it holds nothing
// yet or holds it for another key.
template <typename Key, typename Value, typename Work>
const Value& remembered(std::optional<std::pair<Key, Value>>& memory, Key key, Work&& work) {
    if (!memory || memory->first != key)
        memory.emplace(std::move(key), work());
    return memory->second;
}

} // namespace

TLabel::Measured TLabel::measured() const {
    return {caption_, Font(), Owner().Dpi(), Width(), Height(), autoSize_, wordWrap_};
}

// With WordWrap the label's lines break at spaces only, so that
// "Double-click" stays whole: the system would break after a hyphen too. A
// label of fixed size whose lines need more rows at its width than its height
// holds (a face wider than the designed one) is made just wide enough for
// them, never cut.
TLabel::Layout TLabel::layout() const {
    return remembered(layout_, measured(), [this] { return workOutLayout(); });
}

TLabel::Layout TLabel::workOutLayout() const {
    Layout shown{win32::wide(caption_), Scaled(Width())};
    if (!wordWrap_)
        return shown;
    const MeasuringDc measuring(FontHandle());
    const HDC dc = measuring.get();
    std::vector<std::wstring> lines = linesOf(dc, shown.text, shown.width);
    const std::size_t rows = rowsIn(Scaled(Height()), dc);
    if (!autoSize_ && lines.size() > rows) {
        // The fewest lines come at the text's own width; the narrowest width
        // that gives no more lines than the rows is found between.
        int narrow = shown.width;
        int wide = std::max(shown.width, drawnWidth(dc, shown.text));
        while (narrow + 1 < wide) {
            const int middle = narrow + (wide - narrow) / 2;
            (linesOf(dc, shown.text, middle).size() > rows ? narrow : wide) = middle;
        }
        shown.width = wide;
        lines = linesOf(dc, shown.text, wide);
    }
    shown.text.clear();
    for (const std::wstring& line : lines)
        shown.text += (shown.text.empty() ? L"" : L"\r\n") + line;
    return shown;
}

bool TLabel::FitsDesignedPlace(HDC dc, int room) const {
    const std::wstring text = win32::wide(caption_);
    if (text.find_first_not_of(L' ') == std::wstring::npos)
        return true;
    if (!wordWrap_)
        return !drawnWiderThan(dc, text, room);
    return linesOf(dc, text, room).size() <= rowsIn(Height(), dc);
}

std::wstring TLabel::shownText() const {
    return layout().text;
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
    Rescale();
    RedrawWindow(GetParent(label), &old, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

SIZE TLabel::measure() const {
    return remembered(size_, measured(), [this] { return workOutSize(); });
}

SIZE TLabel::workOutSize() const {
    const MeasuringDc measuring(FontHandle());
    const HDC dc = measuring.get();
    // Measured as the system draws it, so that the size fits the ink.
    const std::wstring text = win32::wide(caption_.empty() ? std::string(" ") : caption_);
    RECT bounds{0, 0, Scaled(Width()), 0};
    const UINT format =
        DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, format);
    const int calculated = static_cast<int>(bounds.right - bounds.left);
    const int width = wordWrap_ ? calculated : std::max(calculated, drawnWidth(dc, text));
    return {caption_.empty() ? 0 : width, bounds.bottom - bounds.top};
}

// Where a label before this one on its row, designed to end before it
// starts, has grown into it (its face or the scale draws its text wider than
// designed), this one starts a space after that one's end: no text covers
// another's, and the two do not run together.
int TLabel::pushedRight(const RECT& bounds) const {
    // About a space of the design's font (Tahoma, 8 points).
    const int space = Scaled(4);
    int left = bounds.left;
    for (const TControl* control : Owner().Controls()) {
        if (control == this)
            break;
        const auto* earlier = dynamic_cast<const TLabel*>(control);
        if (!earlier || !earlier->Handle() || earlier->Left() + earlier->Width() > Left())
            continue;
        RECT shown;
        GetWindowRect(earlier->Handle(), &shown);
        MapWindowPoints(nullptr, GetParent(earlier->Handle()), reinterpret_cast<POINT*>(&shown), 2);
        if (shown.top < bounds.bottom && bounds.top < shown.bottom && shown.right > left)
            left = static_cast<int>(shown.right) + space;
    }
    return left;
}

RECT TLabel::DeviceBounds() const {
    RECT bounds = TControl::DeviceBounds();
    OffsetRect(&bounds, pushedRight(bounds) - bounds.left, 0);
    if (!autoSize_) {
        if (wordWrap_)
            bounds.right = std::max(bounds.right, bounds.left + layout().width);
        return bounds;
    }
    const SIZE text = measure();
    // A wrapped label keeps its width and grows downwards.
    if (!wordWrap_)
        bounds.right = std::max(bounds.right, bounds.left + text.cx);
    bounds.bottom = std::max(bounds.bottom, bounds.top + text.cy);
    return bounds;
}

// Text in the system's colours for text on a window's face, which its window
// shows behind it, so that it reads in every colour scheme: a dark
// high-contrast one turns the face black and the text white.
HBRUSH TLabel::ColorStatic(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (transparent_) {
        SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

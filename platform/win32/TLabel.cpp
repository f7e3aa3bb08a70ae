#include "TLabel.h"

#include "MeasuringDc.h"
#include "TForm.h"
#include "WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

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
    const bool cut = place.right > client.right || place.bottom > client.bottom;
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

// How far past a text's advances its ink is looked for, in the font
// selected into `dc`.
int inkReach(HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return 2 * metrics.tmAveCharWidth;
}

// How wide `text` is in the font selected into `dc`: the room its characters
// advance by, or, where the system's rasteriser draws a face wider than that
// (Wine's Tahoma at 14 pixels inks 3 pixels past its advances), the ink, so
// that no label cuts its last letters off.
int drawnWidth(HDC dc, const std::wstring& text) {
    SIZE advance{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &advance);
    if (text.empty())
        return 0;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int width = advance.cx + inkReach(dc);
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
        DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &all,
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
    return std::max(static_cast<int>(advance.cx), inked);
}

// Whether `text` in the font selected into `dc` is drawn wider than `room`.
// Its drawn width lies between its advances and the ink's reach past them,
// so only a text that ends that near `room` is drawn to see: a wrapped label
// asks this of every word.
bool drawnWiderThan(HDC dc, const std::wstring& text, int room) {
    SIZE advance{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &advance);
    if (advance.cx > room)
        return true;
    if (advance.cx + inkReach(dc) <= room)
        return false;
    return drawnWidth(dc, text) > room;
}

// `text` broken into lines that `widerThan` finds no wider than `room`, at
// spaces only; a run of spaces where a line breaks is not shown, and a word
// wider than `room` stands on a line of its own.
template <typename Wider>
std::vector<std::wstring> linesOf(const std::wstring& text, int room, Wider&& widerThan) {
    std::vector<std::wstring> lines;
    std::wstring line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t word = text.find_first_not_of(L' ', at);
        if (word == std::wstring::npos)
            break;
        const std::size_t end = std::min(text.find(L' ', word), text.size());
        const std::wstring longer = line + text.substr(at, end - at);
        if (!line.empty() && widerThan(longer, room)) {
            lines.push_back(line);
            line = text.substr(word, end - word);
        } else {
            line = longer;
        }
        at = end;
    }
    lines.push_back(line);
    return lines;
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
    const auto widerThan = [dc](const std::wstring& piece, int room) {
        return drawnWiderThan(dc, piece, room);
    };
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::vector<std::wstring> lines = linesOf(shown.text, shown.width, widerThan);
    // A row counts as shown when most of it is: a descender may be cut.
    const LONG lineHeight = std::max(1L, metrics.tmHeight);
    const auto rows =
        static_cast<std::size_t>(std::max(1L, (Scaled(Height()) + lineHeight / 2) / lineHeight));
    if (!autoSize_ && lines.size() > rows) {
        // The fewest lines come at the text's own width; the narrowest width
        // that gives no more lines than the rows is found between.
        int narrow = shown.width;
        int wide = std::max(shown.width, drawnWidth(dc, shown.text));
        while (narrow + 1 < wide) {
            const int middle = narrow + (wide - narrow) / 2;
            (linesOf(shown.text, middle, widerThan).size() > rows ? narrow : wide) = middle;
        }
        shown.width = wide;
        lines = linesOf(shown.text, wide, widerThan);
    }
    shown.text.clear();
    for (const std::wstring& line : lines)
        shown.text += (shown.text.empty() ? L"" : L"\r\n") + line;
    return shown;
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

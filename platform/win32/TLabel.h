#pragma once

#include "TControl.h"

#include <optional>
#include <string>
#include <utility>

// A line of text, drawn by the window itself so that it keeps to the
// design's place at every scale and face (CaptionLayout holds the rules).
class TLabel : public TControl {
public:
    explicit TLabel(TForm& owner)
        : TControl(owner) {}

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    bool Transparent() const { return transparent_; }
    void setTransparent(bool transparent) { transparent_ = transparent; }

    HBRUSH ColorStatic(HDC dc) override;
    void Rescale() override;

    // The caption as shown, its lines broken as WordWrap breaks them.
    std::wstring shownText() const;

    // Whether the caption, in the font selected into `dc` at the design's
    // scale, keeps to its designed place: on one line no wider than `room`,
    // or wrapped within `room`, in no more lines than its designed height holds.
    bool FitsDesignedPlace(HDC dc, int room) const;

protected:
    HWND CreateWindowHandle(HWND parent, int id) override;
    RECT DeviceBounds() const override;

private:
    // The caption's lines as shown, and the width they are broken to.
    struct Layout {
        std::wstring text;
        int width;
    };
    Layout layout() const;
    Layout workOutLayout() const;
    void showCutCaption();
    int pushedRight(const RECT& bounds) const;
    // The caption's size in the label's font at the present scale.
    SIZE measure() const;
    SIZE workOutSize() const;

    // What a layout and a size are worked out for. Measuring draws text, and
    // a label is asked for both several times while its window is made and
    // placed: each is worked out once for what it depends on.
    struct Measured {
        std::string caption;
        TFont font;
        UINT dpi;
        int width;
        int height;
        bool autoSize;
        bool wordWrap;

        friend bool operator==(const Measured&, const Measured&) = default;
    };
    Measured measured() const;

    std::string caption_;
    // The text the system's window has now.
    std::wstring shown_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    // The tooltip that shows a cut caption; made when first needed.
    HWND tip_ = nullptr;
    mutable std::optional<std::pair<Measured, Layout>> layout_;
    mutable std::optional<std::pair<Measured, SIZE>> size_;
};

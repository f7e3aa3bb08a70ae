#pragma once

#include "Win32.h"

// Measures text in a font as the screen draws it, with no window: a control
// is measured before its window is made, so that the window is made at its
// size and no call to the window server goes to it.
class MeasuringDc {
public:
    explicit MeasuringDc(HFONT font)
        : dc_(CreateCompatibleDC(nullptr))
        , oldFont_(dc_ ? SelectObject(dc_, font) : nullptr) {}
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    ~MeasuringDc() {
        if (!dc_)
            return;
        SelectObject(dc_, oldFont_);
        DeleteDC(dc_);
    }

    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ oldFont_;
};

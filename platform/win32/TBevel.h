#pragma once

#include "TControl.h"

// A lowered box that frames a group of controls: a line of the shadow colour
// at its top and left, one of the highlight colour at its bottom and right.
// Inside it is see-through, and the mouse passes through it to the window.
class TBevel : public TControl {
public:
    explicit TBevel(TForm& owner)
        : TControl(owner) {}

protected:
    HWND CreateWindowHandle(HWND parent, int id) override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

#pragma once

#include "TControl.h"

#include <string>

// A push button; OnClick runs on each click, by the mouse or the keyboard.
class TButton : public TControl {
public:
    explicit TButton(TForm& owner)
        : TControl(owner) {}

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);

    TNotifyEvent OnClick;

    bool TakesFocus() const override { return true; }
    void Command(WORD code) override;

protected:
    HWND CreateWindowHandle(HWND parent, int id) override;

private:
    std::string caption_;
};

/*
 * Wraps the system's push button, keeping the caption so that it can be set before the window
 * exists, and passes clicks to OnClick.
 */
#include "TButton.h"

#include "TApplication.h"
#include "WideText.h"

HWND TButton::CreateWindowHandle(HWND parent, int id) {
    return MakeChild(L"BUTTON", win32::wide(caption_), BS_PUSHBUTTON, 0, parent, id);
}

void TButton::setCaption(const std::string& caption) {
    caption_ = caption;
    if (Handle())
        SetWindowTextW(Handle(), win32::wide(caption_).c_str());
}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED)
        TApplication::Dispatch(OnClick, this);
}

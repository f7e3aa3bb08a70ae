#pragma once

// Answers every message box the test's thread shows, while it lives, with
// "OK", keeping their texts. A box's own loop runs the timer, so a handler
// that shows a box returns to the test.

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

class MessageBoxAnswers {
public:
    MessageBoxAnswers() {
        texts().clear();
        timer_ = SetTimer(nullptr, 0, 20, &MessageBoxAnswers::answer);
    }
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;
    ~MessageBoxAnswers() { KillTimer(nullptr, timer_); }

    // Each box's text, in UTF-8, in the order they were shown.
    const std::vector<std::string>& shown() const { return texts(); }

private:
    static std::vector<std::string>& texts() {
        static std::vector<std::string> shown;
        return shown;
    }

    static BOOL CALLBACK findBox(HWND window, LPARAM found) {
        std::wstring name(16, L'\0');
        name.resize(static_cast<std::size_t>(GetClassNameW(window, name.data(), 16)));
        if (name != L"#32770" || !IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static std::string utf8(const std::wstring& text) {
        const int length = WideCharToMultiByte(
            CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            length, nullptr, nullptr);
        return bytes;
    }

    static void CALLBACK answer(HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &MessageBoxAnswers::findBox,
                          reinterpret_cast<LPARAM>(&box));
        if (!box)
            return;
        // A message box's text is its control 0xFFFF.
        std::wstring text(1024, L'\0');
        text.resize(static_cast<std::size_t>(GetDlgItemTextW(box, 0xFFFF, text.data(), 1024)));
        texts().push_back(utf8(text));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }

    UINT_PTR timer_ = 0;
};

} // namespace testsupport

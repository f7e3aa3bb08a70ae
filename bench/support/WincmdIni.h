#pragma once

#include <cstddef>
#include <string>

// A WINCMD.INI-like file of about `size` bytes: sections of plain entries,
// with [Configuration] near the end. Both systems' write benchmarks measure
// on the same bytes, at the sizes below.
inline std::string makeWincmdIni(std::size_t size) {
    std::string text;
    for (int section = 0; text.size() + 4096 < size; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 40; ++key)
            text += "Key" + std::to_string(key) + "=value number " +
                    std::to_string(section * 40 + key) + " of the file manager\r\n";
        text += "\r\n";
    }
    text += "[Configuration]\r\nIconLib=C:\\Icons\\old.icl\r\nShowHidden=1\r\n[Last]\r\nx=1\r\n";
    return text;
}

// The sizes measured, each with the goal of writing IconLib against the
// least atomic replace of the same file.
struct WincmdIniSize {
    const char* name;
    std::size_t bytes;
    const char* replaceGoal;
};
inline constexpr WincmdIniSize wincmdIniSizes[] = {
    {"64 KiB", std::size_t{64} << 10, "1.1"},
    {"1 MiB", std::size_t{1} << 20, "1.2"},
};

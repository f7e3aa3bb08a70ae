#pragma once

#include <string>

// A WINCMD.INI-like file of about 1 MiB: a few hundred sections of plain
// entries, with [Configuration] near the end. Both systems' write benchmarks
// measure on the same bytes.
inline std::string makeWincmdIni() {
    std::string text;
    for (int section = 0; text.size() < (1u << 20) - 4096; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 40; ++key)
            text += "Key" + std::to_string(key) + "=value number " +
                    std::to_string(section * 40 + key) + " of the file manager\r\n";
        text += "\r\n";
    }
    text += "[Configuration]\r\nIconLib=C:\\Icons\\old.icl\r\nShowHidden=1\r\n[Last]\r\nx=1\r\n";
    return text;
}

#pragma once
// Text that comes from a file, made safe to print: a terminal takes control bytes as commands
// (clearing the screen, moving the cursor, forging a line), so every byte that is not plain
// printable text is shown escaped as \xNN, and only the start of a long text is shown.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string printableText(std::string_view text, size_t shown = 40) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > shown) {
        out += "...";
    }
    return out;
}

// Hexadecimal text, the one codec for scripts, dumps and the web page's
// storage. Header-only, so the page takes nothing else of the replays.
#pragma once

#include <cstdint>
#include <string_view>

// The value of one hexadecimal digit, either case; -1 for anything else.
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two lower-case digits a byte, 2 * size characters, no terminator.
inline void hexFromBytes(const uint8_t* bytes, int size, char* out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < size; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

// Reading stops at the first pair that is not hex or at capacity, so a
// cut-off or damaged text reads as a short one. Returns the bytes read.
inline int bytesFromHex(std::string_view hex, uint8_t* out, int capacity)
{
    int count = 0;
    for (size_t at = 0; at + 1 < hex.size() && count < capacity; at += 2) {
        const int high = hexDigit(hex[at]);
        const int low = hexDigit(hex[at + 1]);
        if (high < 0 || low < 0)
            break;
        out[count++] = static_cast<uint8_t>(high << 4 | low);
    }
    return count;
}

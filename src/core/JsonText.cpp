#include "core/JsonText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

size_t JsonText::Utf8SequenceLength(std::string_view s)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < s.size() && byte(i) >= low && byte(i) <= high;
    };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// True when none of the eight bytes needs a look of its own: each is printable ASCII other than
// the quote and the backslash. A whole save runs through here, so plain text is skipped a word
// at a time.
bool PlainWord(const char* at)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    auto hasZero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    const uint64_t control = (w - 0x20 * ones) & ~w & highs;
    return ((w & highs) | control | hasZero(w ^ ('"' * ones)) | hasZero(w ^ ('\\' * ones))) == 0;
}

// Standard JSON escaping; non-ASCII text is written as it is. A value is whatever a caller
// stored, so bytes that are not UTF-8 become U+FFFD rather than failing the whole save.
void JsonText::AppendString(std::string& out, std::string_view s)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t plainFrom = 0;
    size_t i = 0;
    // Bytes that are written as they are, found with one table look-up each.
    static const auto plain = [] {
        std::array<bool, 256> table {};
        for (int c = 0x20; c < 0x80; ++c)
            table[static_cast<size_t>(c)] = c != '"' && c != '\\';
        return table;
    }();
    while (i < s.size()) {
        if (i + 8 <= s.size() && PlainWord(s.data() + i)) {
            i += 8;
            continue;
        }
        auto c = static_cast<unsigned char>(s[i]);
        if (plain[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(s.substr(i));
            if (length > 0) {
                i += length;
                continue;
            }
        }
        out.append(s.data() + plainFrom, i - plainFrom);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += "\xEF\xBF\xBD";
            }
        }
        ++i;
        plainFrom = i;
    }
    out.append(s.data() + plainFrom, i - plainFrom);
    out += '"';
}

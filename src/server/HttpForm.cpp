/*
 * Turns URL-encoded text back into plain fields: Parse cuts it at the separators first and then
 * hands each name and value to Decode, so an escaped & or = inside a value never splits it.
 */
#include "HttpForm.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string HttpForm::Decode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0
            && HexValue(text[i + 2]) >= 0) {
            // %2F gives 2 * 16 + 15 = 47, a slash. The result is not decoded again, so %2541 ends
            // as %41.
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

FormFields HttpForm::Parse(std::string_view text)
{
    FormFields fields;
    std::size_t start = 0;
    // The <= lets empty text run once, and the last piece moves start past the end, which stops
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        const std::string name = Decode(piece.substr(0, equals), true);
        if (!name.empty())
            fields.emplace(name,
                equals == std::string_view::npos ? std::string() : Decode(piece.substr(equals + 1), true));
        start = end + 1;
    }
    return fields;
}

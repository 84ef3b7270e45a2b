/*
 * Fills a page's slots in one pass from left to right: Render copies the text between slots, looks
 * each name up and appends the value, through Escape unless the slot has three braces. Inserted
 * values are not scanned again, so braces inside a value stay text.
 */
#include "PageTemplate.h"

#include <fstream>
#include <sstream>

std::optional<std::string> PageTemplate::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "PageTemplate: cannot read " + path;
    std::ostringstream text;
    text << in.rdbuf();
    source = text.str();
    return std::nullopt;
}

// Works character by character, so the ampersands it adds are not escaped again; both kinds of
// quote are covered, so the result also fits inside a quoted attribute.
std::string PageTemplate::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// For "Hi {{n}}!" open is 3, the name starts at 5, close is 6 and copying goes on at 8. A name
// without a value leaves nothing, and a slot that is never closed is copied as it stands.
std::string PageTemplate::Render(const std::map<std::string, std::string>& values) const
{
    std::string out;
    std::size_t pos = 0;
    while (pos < source.size()) {
        const std::size_t open = source.find("{{", pos);
        if (open == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        out.append(source, pos, open - pos);
        const bool raw = source.compare(open, 3, "{{{") == 0;
        const std::size_t nameStart = open + (raw ? 3 : 2);
        const std::size_t close = source.find(raw ? "}}}" : "}}", nameStart);
        if (close == std::string::npos) {
            out.append(source, open, std::string::npos);
            break;
        }
        const std::string name = source.substr(nameStart, close - nameStart);
        if (auto it = values.find(name); it != values.end())
            out += raw ? it->second : Escape(it->second);
        pos = close + (raw ? 3 : 2);
    }
    return out;
}

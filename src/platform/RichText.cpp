/*
 * Turns tagged text into lines of styled runs in one forward scan over a stack of styles whose
 * bottom entry is the caller's base style. Characters gather in a buffer, and a newline, an
 * accepted tag or the end of the text flushes it as a run in the style on top of the stack. Plain
 * joins the words of the same parse, so both agree on what counts as a tag.
 */
#include "platform/RichText.h"

#include <cstdlib>
#include <map>

namespace {
struct Style {
    Color color;
    bool bold;
    bool italic;
    int size;
};

// What one tag does to the style stack; false when the text between the brackets is no tag.
bool ApplyTag(const std::string& tag, std::vector<Style>& stack, float alpha)
{
    const Style top = stack.back();
    auto push = [&](Style s) { stack.push_back(s); };
    // The bottom entry is never popped: a stray closing tag leaves the base style in force and
    // stack.back() stays valid.
    auto pop = [&] {
        if (stack.size() > 1)
            stack.pop_back();
    };
    if (tag.rfind("color=", 0) == 0) {
        Style s = top;
        Color c;
        if (RichText::ColorOf(tag.substr(6), c)) {
            // A named colour of alpha 1 inside a text faded to 0.5 is drawn at 0.5.
            c.a *= alpha;
            s.color = c;
        }
        // Pushed even when the colour is unknown, so that the matching /color pops this entry and
        // not the style around it.
        push(s);
        return true;
    }
    if (tag.rfind("size=", 0) == 0) {
        const std::string v = tag.substr(5);
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        // The end pointer rejects trailing characters such as "30px". Zero is refused because a
        // size of 0 means that the text keeps its own size, and the upper bound is tested before
        // the narrowing cast.
        if (v.empty() || *end != '\0' || n <= 0 || n > 1000)
            return false;
        Style s = top;
        s.size = static_cast<int>(n);
        push(s);
        return true;
    }
    if (tag == "b" || tag == "i") {
        Style s = top;
        (tag == "b" ? s.bold : s.italic) = true;
        push(s);
        return true;
    }
    if (tag == "/color" || tag == "/b" || tag == "/i" || tag == "/size") {
        pop();
        return true;
    }
    return false;
}
}

bool RichText::ColorOf(const std::string& value, Color& out)
{
    std::string v = value;
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        const size_t digits = v.size() - 1;
        if ((digits != 6 && digits != 8)
            || v.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return false;
        out = Color::FromHex(v.c_str());
        return true;
    }
    static const std::map<std::string, Color> named {
        { "green", { 0, 0.8f, 0.2f, 1 } },
        { "red", { 1, 0.2f, 0.2f, 1 } },
        { "white", Color::White() },
        { "yellow", { 1, 0.92f, 0.016f, 1 } },
        { "grey", Color::Gray() },
        { "gray", Color::Gray() },
        { "orange", { 1, 0.6f, 0, 1 } },
        { "blue", { 0.3f, 0.5f, 1, 1 } },
        { "black", Color::Black() },
    };
    auto it = named.find(v);
    if (it == named.end())
        return false;
    out = it->second;
    return true;
}

std::vector<RichLine> RichText::Parse(const std::string& text, Color base, bool bold, bool rich)
{
    std::vector<RichLine> lines(1);
    std::vector<Style> stack { { base, bold, false, 0 } };
    std::string current;
    auto flush = [&] {
        if (current.empty())
            return;
        const Style& s = stack.back();
        RichRun run { current, s.color, s.bold, s.italic, s.size };
        // Neighbouring pieces of equal style become one run: "a<b></b>c" gives the single run
        // "ac".
        if (!lines.back().empty() && lines.back().back().SameStyle(run))
            lines.back().back().text += current;
        else
            lines.back().push_back(std::move(run));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n') {
            flush();
            lines.emplace_back();
            continue;
        }
        if (rich && ch == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                // The tag is tried on a copy because the buffered text before it must still be
                // flushed in the old style.
                std::vector<Style> next = stack;
                if (ApplyTag(tag, next, base.a)) {
                    flush();
                    stack = std::move(next);
                    // The loop's increment then steps past the ">".
                    i = close;
                    continue;
                }
            }
        }
        current.push_back(ch);
    }
    flush();
    return lines;
}

std::string RichText::Plain(const std::string& text)
{
    std::string out;
    const auto lines = Parse(text, Color::White());
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            out.push_back('\n');
        for (const RichRun& run : lines[l])
            out += run.text;
    }
    return out;
}

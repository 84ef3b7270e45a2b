#pragma once

#include "platform/Math.h"

#include <string>
#include <vector>

// The game's rich text: colour, bold, italic and size tags inside a string, as the panels write
// them ("<color=green>Rare</color>", "<b>3</b>", "<size=30>x</size>"). One parser serves every
// reader, so the words a headless test reads are the words the window draws.
//
// Rules: a tag is "<" + name + ">" with one of the names color=VALUE, /color, b, /b, i, /i,
// size=NUMBER, /size; VALUE is #RRGGBB, #RRGGBBAA or a colour name, optionally quoted. Anything
// else between angle brackets, and a "<" without its ">", is text. A closing tag without its
// opening one is dropped; an unknown colour name keeps the colour in force.
struct RichRun {
    std::string text;
    Color color {};
    bool bold { false };
    bool italic { false };
    // The size tag's value in the text's own units; 0 keeps the text's size.
    int size { 0 };
    bool SameStyle(const RichRun& o) const
    {
        return color == o.color && bold == o.bold && italic == o.italic && size == o.size;
    }
};

// One line of text ("\n" breaks lines), as runs of one style each.
using RichLine = std::vector<RichRun>;

class RichText {
public:
    // Splits a text into lines of styled runs. Without rich, tags are text. The base colour's
    // alpha multiplies every tag's colour, so a fading text fades whole.
    static std::vector<RichLine> Parse(
        const std::string& text, Color base, bool bold = false, bool rich = true);
    // The text as a player reads it: the tags removed, line breaks kept.
    static std::string Plain(const std::string& text);
    // The colour of a tag's value; false when it names none.
    static bool ColorOf(const std::string& value, Color& out);
};

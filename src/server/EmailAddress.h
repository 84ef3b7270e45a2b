#pragma once

#include <optional>
#include <string>

// Account addresses: which texts may be one, and the one spelling under which an account is
// stored and found. Look-alike spellings (other case, full-width or compatibility forms) fold
// into the same key; characters that cannot be seen (zero-width, controls) are refused rather
// than folded away, so that nobody can register a near-copy of another player's address.
class EmailAddress {
public:
    // Why the text cannot be an address at all: invalid UTF-8, a NUL, a control, format or
    // zero-width character. Nothing when its characters are acceptable.
    static std::optional<std::string> CharacterProblem(const std::string& raw);
    // Blanks trimmed, then NFKC with case folding. A text that is not UTF-8 comes back only
    // trimmed (CharacterProblem refuses it anyway).
    static std::string Normalise(const std::string& raw);
    // Text, one at sign, text, a dot and text, with no blanks or controls, at most 254 bytes
    // of well-formed UTF-8: the form that the game's window asks for.
    static bool IsValid(const std::string& normalised);
    static bool IsUtf8(const std::string& text);
};

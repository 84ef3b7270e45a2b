#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the player reads, in the language the player chose. The game's own texts stay the
// game's texts everywhere (the widgets, the logs, the store, the tests of its rules); only
// what is drawn goes through the catalogue of the language, keyed by those texts.
//
// A catalogue entry is either a whole text ("Sign in") or a form with numbered places
// ("Kill {0} Enemies"): a text matching the form takes the catalogue's own form with the same
// places filled, each place's text looked up again ("Armor Type: {0}" with "Helmet"), and
// texts of numbers alone pass as they are. A place named by a word ("Email: {address}") is the
// player's own data and is copied unlooked. A text of several lines is looked up whole, then
// line by line.

// One language's entries, whatever their storage. The game reads compiled gettext catalogues
// (MoCatalogue); a build may bring another kind.
class TextCatalogue {
public:
    virtual ~TextCatalogue() = default;
    // The text for a key, or nothing when the catalogue has none (an empty translation counts
    // as none, as in gettext).
    virtual const std::string* Find(std::string_view key) const = 0;
    virtual std::vector<std::string> Keys() const = 0;
};

// A compiled gettext catalogue (.mo), read whole into memory. Contexts are not used and the
// plural forms are left out: the game's texts with numbers are written so that they need none.
class MoCatalogue final : public TextCatalogue {
public:
    // Nothing, with the reason in error, for bytes that are no catalogue.
    static std::unique_ptr<MoCatalogue> Read(std::string_view bytes, std::string& error);

    const std::string* Find(std::string_view key) const override;
    std::vector<std::string> Keys() const override;

private:
    std::map<std::string, std::string, std::less<>> entries;
};

class Translation {
public:
    // What a lookup found: the text to draw, and whether every part of it had an entry (or
    // needed none).
    struct Result {
        std::string text;
        bool covered { true };
    };

    // Installs (or replaces) the catalogue of a language ("en", "ru").
    static void AddCatalogue(const std::string& language, std::unique_ptr<TextCatalogue> catalogue);
    static std::vector<std::string> Languages();
    static bool Has(const std::string& language);
    // Chooses the language drawn from now on; false (and nothing changes) for one without a
    // catalogue.
    static bool SetLanguage(const std::string& language);
    static const std::string& Language();
    // The first of the system's languages (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as gettext
    // reads them) that has a catalogue; `fallback` when none has.
    static std::string SystemLanguage(const std::string& fallback = "en");

    // The text to draw for a game text, in the chosen language. Without a catalogue of the
    // language, or for a text it does not cover, the game's text itself.
    static std::string Display(const std::string& text);
    static Result Translate(const std::string& text, const std::string& language);
    // A catalogue form filled in: Format("Owned: {0}", {"3"}) in the chosen language.
    static std::string Format(const std::string& form, const std::vector<std::string>& values);

    // Whether a text reads the same in every language: numbers, signs and tags only.
    static bool IsNeutral(std::string_view text);
};

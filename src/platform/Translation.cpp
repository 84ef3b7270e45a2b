/*
 * Turns the game's texts into the chosen language at the moment they are drawn. Compiled gettext
 * bytes become a key-to-text map, and one static state holds, per language, that catalogue, the
 * patterns made from its forms, a result cache and the texts already logged as missing. Display
 * passes a text to Translate, which asks the cache and then Lookup; that goes through LookupLine
 * and FillForm, which calls Lookup again for the text in a form's places. A catalogue has to be
 * installed with AddCatalogue before SetLanguage accepts its language.
 */
#include "platform/Translation.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <unordered_map>

// ---- the compiled catalogue ----

namespace {
constexpr uint32_t kMoMagic = 0x950412de;

// Copies the four bytes out because a table may start at an unaligned offset. There is no range
// check here: the caller must have made sure that at + 4 lies inside the bytes.
uint32_t Word(std::string_view bytes, size_t at, bool swap)
{
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    return swap ? __builtin_bswap32(w) : w;
}
}

std::unique_ptr<MoCatalogue> MoCatalogue::Read(std::string_view bytes, std::string& error)
{
    // The header is seven 32-bit words, so the fields read below at offsets 4 to 16 are in range
    // once this passes.
    if (bytes.size() < 28) {
        error = "shorter than a catalogue header";
        return nullptr;
    }
    uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), 4);
    // The magic is read in this machine's byte order. If it matches only when reversed, the file
    // was written in the opposite order and the words after it need the same swap.
    const bool swap = magic != kMoMagic;
    if (swap && __builtin_bswap32(magic) != kMoMagic) {
        error = "not a compiled gettext catalogue (bad magic number)";
        return nullptr;
    }
    // The major revision is the high half of the word: 0x00010001 gives 1 and is read, 0x00020000
    // gives 2 and is refused. The minor half is ignored.
    if ((Word(bytes, 4, swap) >> 16) > 1) {
        error = "a catalogue revision this reader does not know";
        return nullptr;
    }
    const uint32_t count = Word(bytes, 8, swap);
    const uint32_t originals = Word(bytes, 12, swap);
    const uint32_t translations = Word(bytes, 16, swap);
    // Subtracting instead of adding keeps a huge offset or length from wrapping, and the first
    // test keeps the subtraction from going below zero. With 100 bytes, a length of 11 at offset
    // 90 fails because just 10 remain.
    auto fits
        = [&](uint64_t at, uint64_t length) { return at <= bytes.size() && length <= bytes.size() - at; };
    // A table entry is a length and an offset, 8 bytes together. The product is taken in 64 bits
    // because a count of 0x20000000 would wrap to 0 in 32 and pass.
    if (!fits(originals, uint64_t { count } * 8) || !fits(translations, uint64_t { count } * 8)) {
        error = "its string tables run past the end";
        return nullptr;
    }
    auto catalogue = std::make_unique<MoCatalogue>();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t keyLength = Word(bytes, originals + 8 * i, swap);
        const uint32_t keyAt = Word(bytes, originals + 8 * i + 4, swap);
        const uint32_t textLength = Word(bytes, translations + 8 * i, swap);
        const uint32_t textAt = Word(bytes, translations + 8 * i + 4, swap);
        // The extra byte is the NUL that follows a stored string and is not part of its length.
        if (!fits(keyAt, uint64_t { keyLength } + 1) || !fits(textAt, uint64_t { textLength } + 1)) {
            error = "string " + std::to_string(i) + " runs past the end";
            return nullptr;
        }
        // Both strings are copied, so the catalogue does not depend on the caller's buffer after
        // Read returns.
        std::string key(bytes.substr(keyAt, keyLength));
        std::string text(bytes.substr(textAt, textLength));
        // The header (empty key) and entries in a context are not the game's texts; a plural
        // entry keeps its singular key and first form.
        if (key.empty() || key.find('\x04') != std::string::npos)
            continue;
        if (auto nul = key.find('\0'); nul != std::string::npos)
            key.resize(nul);
        if (auto nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        // An untranslated entry is left out, so Find reports it as missing. Cutting plurals can
        // make two keys equal; emplace then keeps the first.
        if (!text.empty())
            catalogue->entries.emplace(std::move(key), std::move(text));
    }
    return catalogue;
}

// The pointer leads into the map, which does not change after Read, so it holds as long as the
// catalogue does.
const std::string* MoCatalogue::Find(std::string_view key) const
{
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

// Keys come out in the map's sorted order, which MakeForms keeps among forms of equal literal
// length.
std::vector<std::string> MoCatalogue::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& [k, v] : entries)
        keys.push_back(k);
    return keys;
}

// ---- looking texts up ----

namespace {

// One part of a form: a piece of text, or a place ({0} looked up again, {word} copied).
struct Piece {
    // For a place this is the name between the braces, without them.
    std::string text;
    bool place { false };
    bool verbatim { false };
};

// Splits a form into literals and places. Braces around anything but all digits, or all letters
// and underscores, stay literal: "{0} of {a1}" gives the place "0" and the text " of {a1}".
std::vector<Piece> Pieces(const std::string& form)
{
    std::vector<Piece> out;
    std::string literal;
    for (size_t i = 0; i < form.size();) {
        if (form[i] == '{') {
            const size_t close = form.find('}', i + 1);
            const std::string name = close == std::string::npos ? "" : form.substr(i + 1, close - i - 1);
            const bool digits = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            });
            const bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
            });
            if (digits || word) {
                if (!literal.empty())
                    out.push_back({ std::move(literal) });
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // literal is gathered.
                literal.clear();
                out.push_back({ name, true, word });
                i = close + 1;
                continue;
            }
        }
        // Going on by one byte lets a later brace still open a place: in "{{0}" the first brace
        // becomes text and "{0}" is a place.
        literal += form[i++];
    }
    if (!literal.empty())
        out.push_back({ std::move(literal) });
    return out;
}

struct Form {
    std::regex match;
    std::vector<Piece> places; // the key's places, in the order they are captured
    // In bytes, places not counted; it decides which form is tried first.
    size_t literalLength { 0 };
    std::string key;
};

struct Catalogued {
    std::unique_ptr<TextCatalogue> catalogue;
    std::vector<Form> forms;
    // Tells "not built yet" from "built, but has no forms", so such a catalogue is not scanned
    // again for each text.
    bool formsMade { false };
    // Keyed by the game's text. Results that are not covered are kept too, so a missing text is
    // not searched for at each draw.
    std::unordered_map<std::string, Translation::Result> cache;
    std::set<std::string> reported;
};

struct State {
    std::map<std::string, Catalogued> languages;
    std::string language { "en" };
};

// Built on first use, so it is ready for code that runs during static initialisation, whatever the
// order of the files.
State& S()
{
    static State state;
    return state;
}

// A restart keeps the installed catalogues (they are the build's) and goes back to English
// until the game applies the player's choice again.
const bool registered = ProcessState::Register("Translation", [] {
    // The forms and the reported texts stay, so a text logged as missing before a restart is not
    // logged again after it.
    S().language = "en";
    for (auto& [name, l] : S().languages)
        l.cache.clear();
});

constexpr size_t kCacheLimit = 4096;
constexpr size_t kReportLimit = 50;

// Makes a literal match itself: "Cost (x2)?" becomes "Cost \(x2\)\?". A bare parenthesis would
// also add a capture and shift the numbers FillForm counts on.
std::string RegexEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}/-", c))
            out += '\\';
        out += c;
    }
    return out;
}

// Compiles the keys that have places into patterns, on the first lookup that needs them. Keys
// without places are left to the exact lookup.
void MakeForms(Catalogued& l)
{
    l.formsMade = true;
    for (const std::string& key : l.catalogue->Keys()) {
        if (key.find('{') == std::string::npos)
            continue;
        Form f;
        f.key = key;
        std::string pattern;
        for (const Piece& p : Pieces(key)) {
            if (p.place) {
                // One lazy capture per place, in key order, so capture k + 1 belongs to places[k].
                // For "{0} of {1}", the text "3 of 5 of 7" gives "3" and "5 of 7".
                pattern += "([\\s\\S]*?)";
                f.places.push_back(p);
            } else {
                pattern += RegexEscaped(p.text);
                f.literalLength += p.text.size();
            }
        }
        if (f.places.empty())
            continue;
        // A pattern the regex library refuses costs that form alone; the rest still work.
        try {
            f.match = std::regex(pattern, std::regex::ECMAScript | std::regex::optimize);
        } catch (const std::regex_error& e) {
            Log::Warn("Translation: the form \"{}\" cannot be matched: {}", key.substr(0, 80), e.what());
            continue;
        }
        l.forms.push_back(std::move(f));
    }
    // The form that spells out the most of a text is the one it was made from.
    std::stable_sort(l.forms.begin(), l.forms.end(),
        [](const Form& a, const Form& b) { return a.literalLength > b.literalLength; });
}

// A compact number of the game ("1.23K", "5M", "2.5Aa"), with signs around it; a range or a
// fraction of them ("1.42K-2.85K") too.
bool IsCompactNumber(std::string_view word)
{
    // One turn of the loop reads one number with its signs and suffix. "1.42K-2.85K" takes
    // "1.42K", then the "-" as a separator, then "2.85K". "3rd" fails at the "r", and "5Kg" fails
    // because "g" is neither a sign nor a separator.
    size_t i = 0;
    bool any = false;
    while (i < word.size()) {
        while (i < word.size() && std::strchr("+-(", word[i]))
            ++i;
        // Digits are counted apart from points and commas, so "..." is not taken for a number.
        size_t digits = 0;
        while (i < word.size()
            && (std::isdigit(static_cast<unsigned char>(word[i])) || word[i] == '.' || word[i] == ',')) {
            digits += std::isdigit(static_cast<unsigned char>(word[i])) != 0;
            ++i;
        }
        if (digits == 0)
            return false;
        if (i < word.size() && std::strchr("KMBT", word[i]))
            ++i;
        else if (i + 1 < word.size() && word[i] == 'A' && word[i + 1] >= 'a' && word[i + 1] <= 'z')
            i += 2;
        else if (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i])))
            return false;
        any = true;
        while (i < word.size() && std::strchr("%)+", word[i]))
            ++i;
        if (i < word.size() && std::strchr("-/", word[i]))
            ++i;
        else if (i < word.size())
            return false;
    }
    return any;
}

// An ASCII byte that is not a letter. Bytes from 0x80 up belong to non-ASCII UTF-8 characters and
// count as text, so a Cyrillic word still needs an entry.
bool NeutralByte(char c)
{
    return !std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
}

// Declared ahead because the lookup is recursive: a form's place may hold a text with an entry of
// its own.
Translation::Result Lookup(Catalogued& l, const std::string& text, bool peel);

// Fills the catalogue's version of a form with what the key's places captured. Values are stored
// by place name, so a translation may reorder or repeat places: "{0} of {1}" can become "{1}:
// {0}". One looked-up place without an entry makes the whole result not covered; copied places
// have no say in it.
Translation::Result FillForm(Catalogued& l, const Form& f, const std::smatch& m)
{
    Translation::Result r;
    std::map<std::string, std::string> values;
    for (size_t k = 0; k < f.places.size(); ++k) {
        const std::string arg = m[k + 1].str();
        if (f.places[k].verbatim) {
            values[f.places[k].text] = arg;
            continue;
        }
        Translation::Result inner = Lookup(l, arg, true);
        r.covered = r.covered && inner.covered;
        values[f.places[k].text] = inner.text;
    }
    const std::string* form = l.catalogue->Find(f.key);
    // A name that occurs in the translation but not in the key finds no value and adds nothing.
    for (const Piece& p : Pieces(form ? *form : f.key))
        r.text += p.place ? values[p.text] : p.text;
    return r;
}

// Tries the cheapest and most exact answer first: the whole line as a key, then a line needing no
// translation, then the forms, then the line without its outer numbers and signs. The exact key
// goes first so that a catalogue can still give an entry to a text of numbers.
Translation::Result LookupLine(Catalogued& l, const std::string& line, bool peel)
{
    if (const std::string* found = l.catalogue->Find(line))
        return { *found, true };
    if (Translation::IsNeutral(line))
        return { line, true };
    if (!l.formsMade)
        MakeForms(l);
    // The first match wins, and the forms are sorted by literal length. "Kill 5 Enemies" fits both
    // "{0} Enemies" (8 bytes) and "Kill {0} Enemies" (13), and takes the second.
    for (const Form& f : l.forms) {
        std::smatch m;
        if (std::regex_match(line, m, f.match))
            return FillForm(l, f, m);
    }
    if (peel) {
        // Numbers and signs around a text ("401" before a server's message) stay as they are:
        // the text is tried without the ones in front, without the ones behind, and without both.
        size_t lead = 0, tail = line.size();
        // Angle brackets stop the trimming so that a rich-text tag is not cut apart.
        while (lead < tail && NeutralByte(line[lead]) && line[lead] != '<')
            ++lead;
        while (tail > lead && NeutralByte(line[tail - 1]) && line[tail - 1] != '>')
            --tail;
        // For "401 Not found!" the tries are "Not found!", "401 Not found" and "Not found", so a
        // key that includes its punctuation is found before the bare words.
        for (auto [first, last] :
            { std::pair { lead, line.size() }, std::pair { size_t { 0 }, tail }, std::pair { lead, tail } }) {
            // Skips the whole line, which has failed above, and ranges with nothing left.
            if ((first == 0 && last == line.size()) || first >= last)
                continue;
            // Peeling is off for the core, since its ends are trimmed here already.
            Translation::Result core = LookupLine(l, line.substr(first, last - first), false);
            if (core.covered)
                return { line.substr(0, first) + core.text + line.substr(last), true };
        }
    }
    return { line, false };
}

// Splits a text into lines when it has no entry as a whole. Forms are matched against single
// lines, so a text of several lines needs either an exact key or a match for its lines.
Translation::Result Lookup(Catalogued& l, const std::string& text, bool peel)
{
    if (text.empty())
        return { text, true };
    if (text.find('\n') == std::string::npos)
        return LookupLine(l, text, peel);
    if (const std::string* found = l.catalogue->Find(text))
        return { *found, true };
    // Starts as covered and stays so while the lines are. A final newline leaves an empty last
    // line, which LookupLine passes as neutral, so the break is kept.
    Translation::Result r { "", true };
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        Translation::Result line = LookupLine(
            l, text.substr(start, end == std::string::npos ? std::string::npos : end - start), peel);
        r.covered = r.covered && line.covered;
        r.text += line.text;
        if (end == std::string::npos)
            break;
        r.text += '\n';
        start = end + 1;
    }
    return r;
}

// The language part of a locale name ("ru_RU.UTF-8" -> "ru").
std::string LanguageOf(const std::string& locale)
{
    // Without a separator the whole name is kept. Region variants fall together, so "pt_BR" and
    // "pt_PT" both ask for "pt".
    const size_t end = locale.find_first_of("_.@");
    std::string name = locale.substr(0, end);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// An unset variable reads as an empty one, so the caller moves on to the next in both cases.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}

// Tags are removed, then the words between spaces and newlines are judged one by one: "1.5K / 3K"
// passes as number, sign, number. An empty text passes as well.
bool Translation::IsNeutral(std::string_view text)
{
    const std::string plain = RichText::Plain(std::string(text));
    size_t start = 0;
    while (start < plain.size()) {
        size_t end = plain.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = plain.size();
        const std::string_view word(plain.data() + start, end - start);
        if (!std::all_of(word.begin(), word.end(), NeutralByte) && !IsCompactNumber(word))
            return false;
        start = end + 1;
    }
    return true;
}

void Translation::AddCatalogue(const std::string& language, std::unique_ptr<TextCatalogue> catalogue)
{
    Catalogued& l = S().languages[language];
    // The whole slot is renewed because the old forms, cached results and reported texts came from
    // the catalogue being replaced.
    l = Catalogued {};
    l.catalogue = std::move(catalogue);
}

std::vector<std::string> Translation::Languages()
{
    std::vector<std::string> out;
    for (const auto& [name, l] : S().languages)
        out.push_back(name);
    return out;
}

bool Translation::Has(const std::string& language)
{
    return S().languages.count(language) != 0;
}

bool Translation::SetLanguage(const std::string& language)
{
    if (!Has(language)) {
        Log::Warn("Translation: no catalogue for the language \"{}\"", language.substr(0, 20));
        return false;
    }
    // No cache needs clearing here, since results are stored per language.
    S().language = language;
    return true;
}

// Refers to the live setting, so a reference that is held shows later changes.
const std::string& Translation::Language()
{
    return S().language;
}

// The first non-empty of LC_ALL, LC_MESSAGES and LANG is the locale, and LANGUAGE may put a list
// ahead of it. With LANG=de_DE.UTF-8, LANGUAGE=fr:ru and catalogues for en and ru, the order is
// fr, ru, de and the answer is ru.
std::string Translation::SystemLanguage(const std::string& fallback)
{
    std::string locale = Env("LC_ALL");
    if (locale.empty())
        locale = Env("LC_MESSAGES");
    if (locale.empty())
        locale = Env("LANG");
    // As in gettext: the C locale asks for the program's own texts, whatever LANGUAGE says.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return Has(fallback) ? fallback : "en";
    std::vector<std::string> wanted;
    const std::string list = Env("LANGUAGE");
    for (size_t start = 0; start <= list.size();) {
        // With no colon left, the end is the list's size, and the next start goes past it and ends
        // the loop. Empty items, as in "fr::ru", are skipped.
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            wanted.push_back(LanguageOf(list.substr(start, end - start)));
        start = end + 1;
    }
    wanted.push_back(LanguageOf(locale));
    for (const std::string& w : wanted)
        if (Has(w))
            return w;
    return fallback;
}

Translation::Result Translation::Translate(const std::string& text, const std::string& language)
{
    auto it = S().languages.find(language);
    // With nothing to look in, the text comes back as it is and counts as covered only if it is
    // neutral.
    if (it == S().languages.end() || !it->second.catalogue)
        return { text, IsNeutral(text) };
    Catalogued& l = it->second;
    if (auto hit = l.cache.find(text); hit != l.cache.end())
        return hit->second;
    Result r = Lookup(l, text, true);
    // Texts with changing numbers would fill the cache without end, so a full one is dropped whole
    // and fills again from the texts in use.
    if (l.cache.size() >= kCacheLimit)
        l.cache.clear();
    l.cache.emplace(text, r);
    return r;
}

std::string Translation::Display(const std::string& text)
{
    if (text.empty())
        return text;
    auto it = S().languages.find(S().language);
    if (it == S().languages.end())
        return text;
    Result r = Translate(text, S().language);
    // The limit is tested before the insert, so the set stops growing at 50 texts per language.
    // The insert succeeds once per text, which keeps a text drawn repeatedly from repeating in the
    // log.
    if (!r.covered && it->second.reported.size() < kReportLimit && it->second.reported.insert(text).second)
        Log::Info("Translation: the \"{}\" catalogue has no text for '{}'", S().language,
            RichText::Plain(text).substr(0, 120));
    return r.text;
}

// Unlike Translate, this finds the form by its exact key and puts the values in as given, without
// looking them up.
std::string Translation::Format(const std::string& form, const std::vector<std::string>& values)
{
    auto it = S().languages.find(S().language);
    const std::string* found
        = it != S().languages.end() && it->second.catalogue ? it->second.catalogue->Find(form) : nullptr;
    std::string out;
    for (const Piece& p : Pieces(found ? *found : form)) {
        if (!p.place) {
            out += p.text;
            continue;
        }
        // A place named by a word gets an index just past the values, so it stays in braces like a
        // number without a value: "Owned: {0}/{1}" with one value "3" gives "Owned: 3/{1}".
        const size_t index = p.verbatim ? values.size() : static_cast<size_t>(std::atoi(p.text.c_str()));
        out += index < values.size() ? values[index] : "{" + p.text + "}";
    }
    return out;
}

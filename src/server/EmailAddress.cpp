#include "EmailAddress.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

constexpr std::size_t kMaxEmail = 254;

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Calls visit(codePoint) for every code point, or returns false at the first byte that does
// not begin a well-formed UTF-8 sequence (ICU's decoder refuses overlong forms, surrogates
// and code points past U+10FFFF).
template <typename Visit> bool EachCodePoint(const std::string& text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
        if (!visit(c))
            return true;
    }
    return true;
}

bool Invisible(UChar32 c)
{
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        // Fillers and variation selectors draw nothing either.
        return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

} // namespace

bool EmailAddress::IsUtf8(const std::string& text)
{
    return text.size() <= static_cast<std::size_t>(INT32_MAX)
        && EachCodePoint(text, [](UChar32) { return true; });
}

std::optional<std::string> EmailAddress::CharacterProblem(const std::string& raw)
{
    if (raw.size() > 4 * kMaxEmail)
        return std::string("the address is too long");
    std::optional<std::string> problem;
    const bool utf8 = EachCodePoint(raw, [&problem](UChar32 c) {
        // Blanks around the address are trimmed later; blanks inside are a form error.
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            return true;
        if (c == 0)
            problem = "the address holds a NUL character";
        else if (Invisible(c))
            problem = "the address holds an invisible or control character";
        return !problem;
    });
    if (!utf8)
        return std::string("the address is not valid UTF-8");
    return problem;
}

std::string EmailAddress::Normalise(const std::string& raw)
{
    const std::string trimmed = Trimmed(raw);
    if (!IsUtf8(trimmed))
        return trimmed;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || !folding)
        return trimmed;
    const icu::UnicodeString folded = folding->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size()))),
        status);
    if (U_FAILURE(status))
        return trimmed;
    std::string out;
    folded.toUTF8String(out);
    return out;
}

bool EmailAddress::IsValid(const std::string& email)
{
    if (email.empty() || email.size() > kMaxEmail || !IsUtf8(email))
        return false;
    for (unsigned char ch : email)
        if (ch <= 0x20 || ch == 0x7f)
            return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    // Some dot with text on both sides; the first dot past the first character is the one
    // with the most text after it.
    return domain.size() >= 3 && domain.find('.', 1) <= domain.size() - 2;
}

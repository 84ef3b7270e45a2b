/*
 * Turns the server's reply text into typed records and makes reply text printable for log lines.
 * The Parse overloads share ReadHead, which checks the body, parses it and reads the code and
 * message; ReadInt and ReadString then fill the remaining fields. The reads are chained with &&,
 * so the first failure stops the chain and its reason is left in `error`. The fields read before a
 * failure stay written, so a record is complete only when Parse returns true.
 */
#include "online/ServerAnswer.h"

#include "core/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace {

using json = nlohmann::json;

// Answers are small records; anything deeper than this is not one of them, and refusing it
// keeps a hostile answer from recursing through the parser.
constexpr int MaxDepth = 8;

// Counts open brackets in one pass without recursion, before the parser sees the body. Eight
// levels pass and the ninth is refused; a goods list such as {"data":[{"goodsid":1}]} reaches
// three.
bool TooDeep(std::string_view body)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : body) {
        // Brackets inside a string are text and must not count. The escape flag keeps the quote in
        // "a\"{" from ending the string early.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > MaxDepth)
                return true;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return false;
}

// A missing or null field is no error: `out` keeps the value it had, so the record's own default
// stands. A number written as 1.0 or "1" is refused.
template <typename Int> bool ReadInt(const json& object, const char* name, Int& out, std::string& error)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_number_integer()) {
        error = std::string("'") + name + "' is not an integer";
        return false;
    }
    // The parser holds non-negative integers as unsigned. Comparing them as uint64_t keeps
    // 18446744073709551615 from turning into -1 and passing as in range; negative numbers go
    // through the signed test below.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
            error = std::string("'") + name + "' is out of range";
            return false;
        }
        out = static_cast<Int>(v);
        return true;
    }
    const auto v = it->get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<Int>::min())
        || v > static_cast<int64_t>(std::numeric_limits<Int>::max())) {
        error = std::string("'") + name + "' is out of range";
        return false;
    }
    out = static_cast<Int>(v);
    return true;
}

bool ReadString(const json& object, const char* name, std::string& out, std::string& error)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        error = std::string("'") + name + "' is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// The body as an object with its code and message; the shared first step of every record.
template <typename Record> bool ReadHead(std::string_view body, json& root, Record& out, std::string& error)
{
    if (body.empty()) {
        error = "empty answer";
        return false;
    }
    if (TooDeep(body)) {
        error = "the answer is nested too deeply";
        return false;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    root = json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "the answer is not JSON";
        return false;
    }
    if (!root.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    // The contains test has to come first, because operator[] on a non-const object would insert a
    // missing key as null.
    if (!root.contains("code") || root["code"].is_null()) {
        error = "'code' is missing";
        return false;
    }
    return ReadInt(root, "code", out.code, error) && ReadString(root, "msg", out.msg, error);
}

}

std::string ServerAnswer::Printable(std::string_view text, size_t maxBytes)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    size_t i = 0;
    while (i < text.size() && out.size() < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (c < 0x80) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
            ++i;
        } else if (const size_t length = JsonText::Utf8SequenceLength(text.substr(i)); length == 0) {
            // This is U+FFFD, the replacement character. Just one byte is skipped, so valid text
            // right after a broken byte is still found.
            out += "\xef\xbf\xbd";
            ++i;
        } else if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // The C1 controls, U+0080 to U+009F.
            out += "\\u00";
            out += hex[static_cast<unsigned char>(text[i + 1]) >> 4];
            out += hex[static_cast<unsigned char>(text[i + 1]) & 0xf];
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    if (i < text.size() || out.size() > maxBytes) {
        // Cut back to whole characters within the cap.
        while (out.size() > maxBytes) {
            // The loop tests the cap before adding, so the last addition can overshoot it. With a
            // cap of 4, "abc" plus a two-byte letter makes 5 bytes; the cut steps back over the
            // continuation byte and leaves "abc". The dots are added on top of the cap.
            size_t cut = out.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80)
                --cut;
            out.resize(cut);
        }
        out += "...";
    }
    return out;
}

bool ServerAnswer::Parse(std::string_view body, putconfig_Json& out, std::string& error)
{
    json root;
    return ReadHead(body, root, out, error);
}

bool ServerAnswer::Parse(std::string_view body, login_Json& out, std::string& error)
{
    json root;
    return ReadHead(body, root, out, error) && ReadInt(root, "userid", out.userid, error)
        && ReadString(root, "token", out.token, error) && ReadString(root, "email", out.email, error)
        && ReadString(root, "config", out.config, error);
}

bool ServerAnswer::Parse(std::string_view body, register_Json& out, std::string& error)
{
    json root;
    return ReadHead(body, root, out, error) && ReadInt(root, "userid", out.userid, error)
        && ReadString(root, "email", out.email, error) && ReadString(root, "token", out.token, error);
}

bool ServerAnswer::Parse(std::string_view body, getcoin_Json& out, std::string& error)
{
    json root;
    return ReadHead(body, root, out, error) && ReadInt(root, "coin", out.coin, error)
        && ReadInt(root, "gem", out.gem, error) && ReadInt(root, "uptime", out.uptime, error)
        && ReadString(root, "receipt", out.receipt, error);
}

bool ServerAnswer::Parse(std::string_view body, listcoin_Json& out, std::string& error)
{
    json root;
    if (!ReadHead(body, root, out, error))
        return false;
    // A missing or null list succeeds and leaves out.data as it was, while [] sets an empty list.
    auto it = root.find("data");
    if (it == root.end() || it->is_null())
        return true;
    if (!it->is_array()) {
        error = "'data' is not a list";
        return false;
    }
    // Built aside and moved into the record at the end, so one bad entry refuses the whole list
    // and out.data stays untouched.
    std::vector<shopdetail> list;
    list.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        if (!entry.is_object()) {
            error = "goods " + std::to_string(i) + " is not an object";
            return false;
        }
        shopdetail d;
        if (!ReadInt(entry, "goodsid", d.goodsid, error) || !ReadString(entry, "coin", d.coin, error)
            || !ReadString(entry, "image", d.image, error) || !ReadInt(entry, "price", d.price, error)
            || !ReadString(entry, "type", d.type, error)) {
            // Puts the zero-based position in front of the field's error, as in "goods 2: 'price'
            // is not an integer".
            error = "goods " + std::to_string(i) + ": " + error;
            return false;
        }
        list.push_back(std::move(d));
    }
    out.data = std::move(list);
    return true;
}

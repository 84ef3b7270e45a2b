/*
 * Turns the bag's record into JSON text and back. Writing appends piece by piece to one string in
 * a fixed order of members. Reading parses the whole text, checks each member while it fills a
 * local state, and hands that state over after the last check has passed. ToJson writes items as
 * they are, whereas FromJson insists on a non-empty key, a known shape and a counter of at least
 * 1, so a record has to meet those rules before it is saved if it is to be read back.
 */
#include "items/InventoryDataState.h"

#include "items/InventoryEnum.h"

#include "core/FloatText.h"
#include "core/JsonText.h"

#include "platform/FloatChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {
// The record is written after every change of the bag, so it is put together by hand rather
// than through a JSON document: the same text, a fraction of the work.
void AppendString(std::string& out, const std::string& text)
{
    JsonText::AppendString(out, text);
}

void AppendInt(std::string& out, int value)
{
    // Sixteen characters are enough for a 32-bit int: the longest, -2147483648, takes 11.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc {} ? static_cast<size_t>(end - buf) : 0);
}

// The shortest text that reads back as the same float; always with a decimal point or an
// exponent, so that it reads as a number of its own kind.
void AppendFloat(std::string& out, float value)
{
    // JSON has no notation for infinity or NaN, so such a value is written as zero and the text
    // stays readable.
    if (!std::isfinite(value)) {
        out += "0.0";
        return;
    }
    const std::string text = FloatChars::Shortest(value);
    out += text;
    // A text of digits alone, such as "12", becomes "12.0"; "0.5" stays as it is.
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}
}

std::string InventoryDataState::ToJson() const
{
    using namespace std::literals;
    std::string out;
    // An estimate that saves regrowing the string; a longer text still fits. One item and 35 cells
    // reserve 64 + 96 + 840 = 1000 bytes.
    out.reserve(64 + items.size() * 96 + Field.size() * 24);
    out += "{\"items\":["sv;
    for (size_t i = 0; i < items.size(); ++i) {
        const InventorySaveData& d = items[i];
        if (i)
            out += ',';
        out += "{\"Item\":"sv;
        AppendString(out, d.Item);
        out += ",\"Size\":"sv;
        AppendInt(out, d.Size);
        out += ",\"Counter\":"sv;
        AppendInt(out, d.Counter);
        out += ",\"Position\":{\"x\":"sv;
        AppendFloat(out, d.Position.x);
        out += ",\"y\":"sv;
        AppendFloat(out, d.Position.y);
        out += "}}"sv;
    }
    out += "],\"Field\":["sv;
    for (size_t i = 0; i < Field.size(); ++i) {
        if (i)
            out += ',';
        AppendString(out, Field[i]);
    }
    out += ']';
    // A record without trade money reads as one, so it is written as one: an empty text is not
    // a decimal integer, and its own reader would refuse it.
    if (!Money.empty()) {
        out += ",\"Money\":"sv;
        AppendString(out, Money);
    }
    out += '}';
    return out;
}

bool InventoryDataState::FromJson(
    std::string_view text, InventoryDataState& out, std::string& error, int maxCounter)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches.
    ordered_json root = ordered_json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    InventoryDataState state;
    // A missing list is accepted and stays empty; one of the wrong kind is refused. Field and
    // Money are treated the same way.
    if (auto it = root.find("items"); it != root.end()) {
        if (!it->is_array()) {
            error = "\"items\" is not a list";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const ordered_json& o = (*it)[i];
            const std::string where = "items[" + std::to_string(i) + "]";
            if (!o.is_object()) {
                error = where + " is not an object";
                return false;
            }
            InventorySaveData d;
            auto item = o.find("Item");
            // The kind is tested before the content, since get_ref throws on a value that is not a
            // string.
            if (item == o.end() || !item->is_string() || item->get_ref<const std::string&>().empty()) {
                error = where + ".Item is not a non-empty string";
                return false;
            }
            d.Item = item->get<std::string>();
            auto size = o.find("Size");
            // Valid sees the number narrowed to int, so the last comparison refuses one that
            // merely narrows into range: 4294967297 becomes 1 and passes Valid, but is not equal
            // to 1.
            if (size == o.end() || !size->is_number_integer()
                || !InventoryShape::Valid(static_cast<int>(size->get<long long>()))
                || size->get<long long>() != static_cast<int>(size->get<long long>())) {
                error = where + ".Size is not a shape value";
                return false;
            }
            d.Size = static_cast<int>(size->get<long long>());
            auto counter = o.find("Counter");
            // Both limits are compared as long long, before the value is narrowed, so a huge count
            // cannot wrap round into a small one.
            if (counter == o.end() || !counter->is_number_integer() || counter->get<long long>() < 1
                || counter->get<long long>() > maxCounter) {
                error = where + ".Counter is not a count from 1 to " + std::to_string(maxCounter);
                return false;
            }
            d.Counter = static_cast<int>(counter->get<long long>());
            // Position may be left out and is then (0, 0), but one that is present must have both
            // numbers.
            if (auto pos = o.find("Position"); pos != o.end()) {
                // For a Position that is no object, x and y are mere placeholders: the first test
                // of the condition below stops before they are used.
                auto x = pos->is_object() ? pos->find("x") : pos->end();
                auto y = pos->is_object() ? pos->find("y") : pos->end();
                // The limit of 1e6 either way also keeps both values well inside the range of a
                // float.
                if (!pos->is_object() || x == pos->end() || y == pos->end() || !x->is_number()
                    || !y->is_number() || !std::isfinite(x->get<double>()) || !std::isfinite(y->get<double>())
                    || std::fabs(x->get<double>()) > 1e6 || std::fabs(y->get<double>()) > 1e6) {
                    error = where + ".Position is not a pair of finite numbers";
                    return false;
                }
                d.Position = { x->get<float>(), y->get<float>() };
            }
            state.items.push_back(std::move(d));
        }
    }
    if (auto it = root.find("Field"); it != root.end()) {
        if (!it->is_array()) {
            error = "\"Field\" is not a list";
            return false;
        }
        // The number of cells is not compared with a grid size, which the record does not carry.
        // Empty strings are valid here, as they stand for free cells.
        for (const ordered_json& cell : *it) {
            if (!cell.is_string()) {
                error = "\"Field\" holds something other than a string";
                return false;
            }
            state.Field.push_back(cell.get<std::string>());
        }
    }
    if (auto it = root.find("Money"); it != root.end()) {
        // The text is checked as a number but kept as text, exactly as it was read.
        if (!it->is_string() || !FloatText::ParseInt(it->get_ref<const std::string&>())) {
            error = "\"Money\" is not a decimal integer";
            return false;
        }
        state.Money = it->get<std::string>();
    }
    out = std::move(state);
    return true;
}

/*
 * Parses a text into a tree and hands out nodes that point into it, each with the key path used in
 * messages. A typed Read goes through ReadKey, which finds the node, and ReadAt, which converts
 * the value, checks its range and only then writes the target. All steps share one fault string:
 * while it is set, lookups give empty nodes and reads return false. Parse has to come first, and
 * parsing again replaces the tree, so nodes from an earlier parse must not be used after it.
 */
#include "core/JsonFields.h"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <limits>

namespace {
using Json = nlohmann::json;

// The shortest text of a bound: 100 rather than 100.000000.
std::string Number(double v)
{
    return fmt::format("{}", v);
}

// Each type's conversion: what the value must be when it is not (nullptr when it converts).
const char* Convert(const Json& v, int& out)
{
    constexpr auto Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    // The parser stores whole numbers without a minus sign as unsigned. They are tested first
    // because a value above the int64 range would wrap when read as signed; 3000000000 is refused
    // here.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(Max))
            return "must be a whole number that fits an int";
        out = static_cast<int>(v.get<uint64_t>());
        return nullptr;
    }
    // A number written with a fraction, such as 5.0, is stored as floating point and is refused
    // even though its value is whole.
    if (!v.is_number_integer())
        return "must be a whole number";
    const int64_t n = v.get<int64_t>();
    if (n < Min || n > Max)
        return "must be a whole number that fits an int";
    out = static_cast<int>(n);
    return nullptr;
}

const char* Convert(const Json& v, float& out)
{
    if (!v.is_number())
        return "must be a number";
    // Compared as a double before narrowing: 1e39 is a finite double but lies beyond a float.
    const double d = v.get<double>();
    // A double beyond a float's range does not convert to one.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return "must be a number that fits a float";
    out = static_cast<float>(d);
    return nullptr;
}

const char* Convert(const Json& v, bool& out)
{
    if (!v.is_boolean())
        return "must be true or false";
    out = v.get<bool>();
    return nullptr;
}

const char* Convert(const Json& v, std::string& out)
{
    if (!v.is_string())
        return "must be a text";
    out = v.get<std::string>();
    return nullptr;
}

const char* Convert(const Json& v, Vector2& out)
{
    float x = 0, y = 0;
    // Convert returns a message on failure, so a non-null result counts as true here. The size
    // test comes first, which keeps the two index accesses inside the array.
    if (!v.is_array() || v.size() != 2 || Convert(v[0], x) || Convert(v[1], y))
        return "must be two numbers";
    out = { x, y };
    return nullptr;
}

template <typename T> double AsDouble(const T& v)
{
    // Lets ReadAt compile for texts and vectors, which have no cast to double; their readers pass
    // no range, so the 0 is not compared.
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<double>(v);
    else
        return 0;
}
}

JsonFields::JsonFields(std::string file)
    : fileName(std::move(file))
{
}

std::string JsonFields::PathOf(const std::string& parent, const std::string& key)
{
    // The top level has an empty path, so its keys get no leading dot.
    return parent.empty() ? key : parent + "." + key;
}

std::string JsonFields::PathOf(const std::string& parent, size_t index)
{
    return parent + "[" + std::to_string(index) + "]";
}

JsonFields::Node JsonFields::Parse(std::string_view text)
{
    // A fault left from an earlier parse would otherwise block every read of the new text.
    fault.clear();
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        fault = fileName + ": not a JSON object: it does not parse near byte " + std::to_string(e.byte);
        return {};
    }
    if (!root.is_object()) {
        fault = fileName + ": not a JSON object: the top level is " + root.type_name();
        return {};
    }
    return { &root, "" };
}

bool JsonFields::Fail(const Node& at, const std::string& what)
{
    // Later faults are dropped, so the message names the first cause and not what followed from
    // it.
    if (ok())
        fault = fileName + ": " + (at.path.empty() ? std::string() : at.path + ": ") + what;
    return false;
}

bool JsonFields::Fail(const Node& parent, const char* key, const std::string& what)
{
    return Fail(Node { nullptr, PathOf(parent.path, key) }, what);
}

bool JsonFields::Result(std::string& error) const
{
    if (!ok())
        error = fault;
    return ok();
}

JsonFields::Node JsonFields::Find(const Node& parent, const char* key, Need need)
{
    // The path is filled in before the lookup, so that even an empty node can name its place in a
    // fault.
    Node child { nullptr, PathOf(parent.path, key) };
    // An empty parent raises no fault, whatever the need: a required key inside an absent optional
    // section is not reported as missing.
    if (!ok() || !parent)
        return child;
    if (!parent.value->is_object()) {
        Fail(parent, "must be an object");
        return child;
    }
    auto it = parent.value->find(key);
    if (it == parent.value->end()) {
        // NonEmpty counts as required here; emptiness itself is checked by List and ReadKey.
        if (need != Need::Optional)
            Fail(child, "missing");
        return child;
    }
    child.value = &*it;
    return child;
}

JsonFields::Node JsonFields::Object(const Node& parent, const char* key, Need need)
{
    Node n = Find(parent, key, need);
    if (n && !n.value->is_object()) {
        Fail(n, "must be an object");
        n.value = nullptr;
    }
    return n;
}

JsonFields::Node JsonFields::List(const Node& parent, const char* key, Need need, size_t size)
{
    Node n = Find(parent, key, need);
    if (!n)
        return n;
    // The first test that fails decides the message: with size 2, a list of three entries gives
    // "must be a list of 2, not 3".
    if (!n.value->is_array())
        Fail(n, size > 0 ? "must be a list of " + std::to_string(size) : std::string("must be a list"));
    else if (size > 0 && n.value->size() != size)
        Fail(n, "must be a list of " + std::to_string(size) + ", not " + std::to_string(n.value->size()));
    else if (need == Need::NonEmpty && n.value->empty())
        Fail(n, "must be a list that is not empty");
    if (!ok())
        n.value = nullptr;
    return n;
}

size_t JsonFields::Size(const Node& list) const
{
    // Gives 0 after a fault too, so a decoder's loop over the entries ends at its next check.
    return ok() && list && list.value->is_array() ? list.value->size() : 0;
}

JsonFields::Node JsonFields::At(const Node& list, size_t index) const
{
    Node n { nullptr, PathOf(list.path, index) };
    // An index past the end gives an empty node that keeps its path, so reading it with Value
    // reports that entry as missing.
    if (index < Size(list))
        n.value = &(*list.value)[index];
    return n;
}

JsonFields::Node JsonFields::ObjectAt(const Node& list, size_t index)
{
    Node n = At(list, index);
    if (n && !n.value->is_object()) {
        Fail(n, "must be an object");
        n.value = nullptr;
    }
    return n;
}

std::vector<std::pair<std::string, JsonFields::Node>> JsonFields::Members(const Node& object) const
{
    std::vector<std::pair<std::string, Node>> out;
    if (!ok() || !object || !object.value->is_object())
        return out;
    // The value is a reference into the parsed tree, so its address stays good after the loop.
    for (const auto& [key, value] : object.value->items())
        out.push_back({ key, Node { &value, PathOf(object.path, key) } });
    return out;
}

template <typename T> bool JsonFields::ReadAt(const Node& at, T& out, const Range* range)
{
    if (!ok())
        return false;
    if (!at)
        return Fail(at, "missing");
    // Conversion and range check work on a copy, so a value refused here leaves the target as it
    // was.
    T value = out;
    if (const char* want = Convert(*at.value, value))
        return Fail(at, want);
    // Both bounds are allowed: with a range of 1 to 5, 5 passes and 7 gives "is 7; must be from 1
    // to 5".
    if (range && (AsDouble(value) < range->min || AsDouble(value) > range->max))
        return Fail(at,
            "is " + Number(AsDouble(value)) + "; must be from " + Number(range->min) + " to "
                + Number(range->max));
    out = std::move(value);
    return true;
}

template <typename T>
bool JsonFields::ReadKey(const Node& object, const char* key, T& out, Need need, const Range* range)
{
    // Absent: a required key has been noted missing; an optional one, or any key of an absent
    // optional section, keeps the target.
    const Node node = Find(object, key, need);
    // Returns true for an absent optional key, so success does not mean that the target was
    // written.
    if (!node)
        return ok();
    if (!ReadAt(node, out, range))
        return false;
    // Compiled for texts only, since the other types have no empty(). The target already holds the
    // empty text when this fails, so callers must go by the result.
    if constexpr (std::is_same_v<T, std::string>)
        if (need == Need::NonEmpty && out.empty())
            return Fail(node, "must not be empty");
    return true;
}

// The templates are defined in this file, so each readable type needs an overload here and a
// Convert of its own.
bool JsonFields::Read(const Node& object, const char* key, int& out, Need need)
{
    return ReadKey(object, key, out, need, nullptr);
}

bool JsonFields::Read(const Node& object, const char* key, int& out, Need need, Range range)
{
    return ReadKey(object, key, out, need, &range);
}

bool JsonFields::Read(const Node& object, const char* key, float& out, Need need)
{
    return ReadKey(object, key, out, need, nullptr);
}

bool JsonFields::Read(const Node& object, const char* key, float& out, Need need, Range range)
{
    return ReadKey(object, key, out, need, &range);
}

bool JsonFields::Read(const Node& object, const char* key, bool& out, Need need)
{
    return ReadKey(object, key, out, need, nullptr);
}

bool JsonFields::Read(const Node& object, const char* key, std::string& out, Need need)
{
    return ReadKey(object, key, out, need, nullptr);
}

bool JsonFields::Read(const Node& object, const char* key, Vector2& out, Need need)
{
    return ReadKey(object, key, out, need, nullptr);
}

bool JsonFields::Value(const Node& at, int& out)
{
    // A place has no Need: an empty node is a fault, unlike an absent optional key.
    return ReadAt(at, out, nullptr);
}

bool JsonFields::Value(const Node& at, float& out)
{
    return ReadAt(at, out, nullptr);
}

bool JsonFields::Value(const Node& at, std::string& out)
{
    return ReadAt(at, out, nullptr);
}

bool JsonFields::Value(const Node& at, Vector2& out)
{
    return ReadAt(at, out, nullptr);
}

#pragma once

#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The field reader of every decoder of the game's data files. It reads a file's fields by key,
// each of one type, either optional (a missing key leaves the target as it was, so the target's
// own value is the default) or required, and keeps the first fault it meets in one format:
//
//     <file>: <key path>: <what is wrong>        e.g. data/battle.json: enemies[2].class: must be a text
//
// After a fault every later read does nothing and leaves its target alone. A decoder therefore
// reads all its fields into a scratch record, looks at Result() once at the end, and copies the
// record out only when the file read whole: a refused file changes nothing.
class JsonFields {
public:
    using Json = nlohmann::json;

    enum class Need {
        Optional,
        Required,
        // Required, and for a text also not empty.
        NonEmpty,
    };

    // Inclusive bounds of a number that did read.
    struct Range {
        double min;
        double max;
    };

    // A place in the file: the value there (none when the key is absent or a fault came first)
    // and its key path ("player.facingBox", "enemies[2]"). It points into the reader, which must
    // outlive it.
    struct Node {
        const Json* value { nullptr };
        std::string path;
        explicit operator bool() const { return value != nullptr; }
    };

    // `file` names the data file in every fault, as the game's tree names it ("data/skills.json").
    explicit JsonFields(std::string file);
    JsonFields(const JsonFields&) = delete;
    JsonFields& operator=(const JsonFields&) = delete;

    // The file's top level, which must be a JSON object.
    Node Parse(std::string_view text);

    // The value under a key, of any kind; an absent optional one gives an empty node.
    Node Find(const Node& parent, const char* key, Need need = Need::Optional);
    // An object under a key; an absent optional one gives an empty node, whose reads keep their
    // defaults.
    Node Object(const Node& parent, const char* key, Need need = Need::Optional);
    // A list under a key; with `size` above 0 it must hold exactly that many entries.
    Node List(const Node& parent, const char* key, Need need = Need::Optional, size_t size = 0);
    // The entries of a list that read (0 for an empty node), and one of them ("list[3]").
    size_t Size(const Node& list) const;
    Node At(const Node& list, size_t index) const;
    // An entry that must be an object.
    Node ObjectAt(const Node& list, size_t index);
    // The members of an object, by key (in key order), as places ("clips.Slash1H").
    std::vector<std::pair<std::string, Node>> Members(const Node& object) const;

    // Typed fields under a key: a whole number, a number, true or false, a text, two numbers.
    // Numbers must fit the target: an int's range, a float's finite range, and `range` when given.
    bool Read(const Node& object, const char* key, int& out, Need need = Need::Optional);
    bool Read(const Node& object, const char* key, int& out, Need need, Range range);
    bool Read(const Node& object, const char* key, float& out, Need need = Need::Optional);
    bool Read(const Node& object, const char* key, float& out, Need need, Range range);
    bool Read(const Node& object, const char* key, bool& out, Need need = Need::Optional);
    bool Read(const Node& object, const char* key, std::string& out, Need need = Need::Optional);
    bool Read(const Node& object, const char* key, Vector2& out, Need need = Need::Optional);

    // The value at a place itself (a list's entry, an object's member); it must be there.
    bool Value(const Node& at, int& out);
    bool Value(const Node& at, float& out);
    bool Value(const Node& at, std::string& out);
    bool Value(const Node& at, Vector2& out);

    // A decoder's own rule about a value that did read ("must be above 0"): a fault at that
    // place, or at parent.key. Always false, so that a decoder can return it.
    bool Fail(const Node& at, const std::string& what);
    bool Fail(const Node& parent, const char* key, const std::string& what);

    bool ok() const { return fault.empty(); }
    // The first fault, "" when there is none.
    const std::string& error() const { return fault; }
    // ok(); the fault is copied into `error` when there is one. The last line of a decoder.
    bool Result(std::string& error) const;
    const std::string& file() const { return fileName; }

    // The key path of a member, and of a list's entry.
    static std::string PathOf(const std::string& parent, const std::string& key);
    static std::string PathOf(const std::string& parent, size_t index);

private:
    template <typename T> bool ReadAt(const Node& at, T& out, const Range* range);
    template <typename T>
    bool ReadKey(const Node& object, const char* key, T& out, Need need, const Range* range);

    std::string fileName;
    Json root;
    std::string fault;
};

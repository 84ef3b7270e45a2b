/*
 * Checks a JSON field reader from both sides: bad texts must give one exact message with the file,
 * the key path and the problem, and good texts must fill their targets. A test makes a reader with
 * a file name, parses a text into a root node and hands nodes back to the same reader to go deeper
 * or to read values. The reader keeps its first fault, so calls can be nested without checks
 * between them and the outcome asked for once, through Result. Nodes carry their own path, which
 * is where the key path in a message comes from.
 */
#include "core/JsonFields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
using Need = JsonFields::Need;
using Node = JsonFields::Node;

TEST(JsonFields, FaultsNameTheFileTheKeyPathAndWhatIsWrong)
{
    struct Case {
        const char* text;
        // Left empty where Parse alone has to raise the fault; the loop then goes straight to the
        // result.
        std::function<void(JsonFields&, const Node&)> read;
        const char* error;
    };
    // Targets for the reads below, captured by reference. Only the message is compared, so the
    // cases can share them.
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vector2 v;
    // In the second case the text is seven bytes long, so byte 8 is the end of the input, one past
    // its last character.
    const Case cases[] = {
        { "[1, 2]", {}, "data/t.json: not a JSON object: the top level is array" },
        { "{\"a\": 1", {}, "data/t.json: not a JSON object: it does not parse near byte 8" },
        { "{}", [&](JsonFields& r, const Node& n) { r.Read(n, "n", i, Need::Required); },
            "data/t.json: n: missing" },
        { R"({"n": 1.5})", [&](JsonFields& r, const Node& n) { r.Read(n, "n", i); },
            "data/t.json: n: must be a whole number" },
        { R"({"n": 4294967296})", [&](JsonFields& r, const Node& n) { r.Read(n, "n", i); },
            "data/t.json: n: must be a whole number that fits an int" },
        { R"({"n": -9999999999})", [&](JsonFields& r, const Node& n) { r.Read(n, "n", i); },
            "data/t.json: n: must be a whole number that fits an int" },
        { R"({"n": 101})",
            [&](JsonFields& r, const Node& n) {
                // 101 is the first whole number above the range, and the message repeats both the
                // value and the bounds.
                r.Read(n, "n", i, Need::Required, { 0, 100 });
            },
            "data/t.json: n: is 101; must be from 0 to 100" },
        { R"({"f": "x"})", [&](JsonFields& r, const Node& n) { r.Read(n, "f", f); },
            "data/t.json: f: must be a number" },
        { R"({"f": 1e300})", [&](JsonFields& r, const Node& n) { r.Read(n, "f", f); },
            "data/t.json: f: must be a number that fits a float" },
        { R"({"f": -0.5})",
            [&](JsonFields& r, const Node& n) {
                // Need::Optional excuses only an absent key; a value that is present is still held
                // to the range.
                r.Read(n, "f", f, Need::Optional, { 0, 1 });
            },
            "data/t.json: f: is -0.5; must be from 0 to 1" },
        { R"({"b": 1})", [&](JsonFields& r, const Node& n) { r.Read(n, "b", b); },
            "data/t.json: b: must be true or false" },
        { R"({"s": 3})", [&](JsonFields& r, const Node& n) { r.Read(n, "s", s); },
            "data/t.json: s: must be a text" },
        { R"({"s": ""})", [&](JsonFields& r, const Node& n) { r.Read(n, "s", s, Need::NonEmpty); },
            "data/t.json: s: must not be empty" },
        { R"({"v": [1]})", [&](JsonFields& r, const Node& n) { r.Read(n, "v", v); },
            "data/t.json: v: must be two numbers" },
        { R"({"a": 3})", [&](JsonFields& r, const Node& n) { r.Object(n, "a"); },
            "data/t.json: a: must be an object" },
        { R"({})", [&](JsonFields& r, const Node& n) { r.Object(n, "a", Need::Required); },
            "data/t.json: a: missing" },
        { R"({"l": {}})", [&](JsonFields& r, const Node& n) { r.List(n, "l"); },
            "data/t.json: l: must be a list" },
        { R"({"l": [1, 2]})", [&](JsonFields& r, const Node& n) { r.List(n, "l", Need::Required, 3); },
            "data/t.json: l: must be a list of 3, not 2" },
        { R"({"l": []})", [&](JsonFields& r, const Node& n) { r.List(n, "l", Need::NonEmpty); },
            "data/t.json: l: must be a list that is not empty" },
        { R"({"l": [1]})", [&](JsonFields& r, const Node& n) { r.ObjectAt(r.List(n, "l"), 0); },
            "data/t.json: l[0]: must be an object" },
        { R"({"l": [1]})", [&](JsonFields& r, const Node& n) { r.Read(r.At(r.List(n, "l"), 0), "x", i); },
            "data/t.json: l[0]: must be an object" },
        { R"({"a": {"b": [{"c": true}]}})",
            [&](JsonFields& r, const Node& n) {
                // Each call adds its part to the path: a, then a.b, then a.b[0], then a.b[0].c.
                // The value true is refused and not turned into 1.
                r.Read(r.ObjectAt(r.List(r.Object(n, "a"), "b"), 0), "c", i);
            },
            "data/t.json: a.b[0].c: must be a whole number" },
        { R"({"m": {"k": "x"}})",
            [&](JsonFields& r, const Node& n) {
                // Value takes no key, because the member node already has the path m.k.
                for (const auto& [key, member] : r.Members(r.Object(n, "m")))
                    r.Value(member, f);
            },
            "data/t.json: m.k: must be a number" },
        { R"({"n": 0})",
            [&](JsonFields& r, const Node& n) {
                // A rule of the caller's own goes through Fail, which builds the same kind of
                // message. Asking Read first keeps i from being judged when nothing was read into
                // it.
                if (r.Read(n, "n", i) && i <= 0)
                    r.Fail(n, "n", "must be above 0");
            },
            "data/t.json: n: must be above 0" },
        { R"({"x": "a", "y": "b"})",
            [&](JsonFields& r, const Node& n) {
                // Both values have the wrong type. The second read comes after the fault and must
                // not replace the message about x.
                r.Read(n, "x", i);
                r.Read(n, "y", f);
            },
            "data/t.json: x: must be a whole number" },
    };
    for (const Case& c : cases) {
        // A reader keeps its first fault, so one shared by the cases would repeat the first
        // message for all the later ones.
        JsonFields r("data/t.json");
        const Node root = r.Parse(c.text);
        if (c.read)
            c.read(r, root);
        std::string error;
        EXPECT_FALSE(r.Result(error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(JsonFields, OptionalKeysKeepTheTargetAndPresentOnesSetIt)
{
    JsonFields r("data/t.json");
    const Node root = r.Parse(R"({"n": 7, "f": 2.5, "b": true, "s": "hi", "v": [1, 2], "sub": {"k": 3}})");
    // The targets start at values other than those in the text, so a read that did nothing would
    // show. 42 and 5 must survive.
    int n = 1, missing = 42;
    float f = 0;
    bool b = false;
    std::string s;
    Vector2 v;
    EXPECT_TRUE(r.Read(root, "n", n));
    // True means that there is no fault, not that the key was found: an absent optional key also
    // returns true.
    EXPECT_TRUE(r.Read(root, "absent", missing));
    EXPECT_TRUE(r.Read(root, "f", f) && r.Read(root, "b", b) && r.Read(root, "s", s) && r.Read(root, "v", v));
    int k = 0, deep = 5;
    const Node sub = r.Object(root, "sub");
    EXPECT_TRUE(r.Read(sub, "k", k));
    // An absent optional section reads as empty: its fields keep their defaults.
    EXPECT_TRUE(r.Read(r.Object(root, "none"), "k", deep, Need::Required));
    std::string error;
    ASSERT_TRUE(r.Result(error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(missing, 42);
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "hi");
    EXPECT_EQ(v, (Vector2 { 1, 2 }));
    EXPECT_EQ(k, 3);
    EXPECT_EQ(deep, 5);
}

TEST(JsonFields, AfterAFaultNothingIsReadAndTheFirstFaultStays)
{
    JsonFields r("data/t.json");
    const Node root = r.Parse(R"({"bad": "x", "good": 3, "list": [1, 2], "obj": {"a": 1}})");
    int bad = 1, good = 1;
    EXPECT_FALSE(r.Read(root, "bad", bad));
    EXPECT_EQ(bad, 1) << "a refused value leaves its target";
    // The value 3 would be fine by itself; it is refused because of the earlier fault on "bad".
    EXPECT_FALSE(r.Read(root, "good", good));
    EXPECT_EQ(good, 1);
    // After a fault, lists and objects come back empty, so a caller's loop over them runs zero
    // times and needs no check of its own.
    EXPECT_EQ(r.Size(r.List(root, "list")), 0u);
    EXPECT_TRUE(r.Members(r.Object(root, "obj")).empty());
    // A fault reported by hand follows the same rule: the message about "bad" stays.
    r.Fail(root, "good", "must be odd");
    EXPECT_EQ(r.error(), "data/t.json: bad: must be a whole number");
}

TEST(JsonFields, ListsAndMembersCarryTheirPaths)
{
    JsonFields r("data/t.json");
    const Node root = r.Parse(R"({"list": [{"x": 1}, {"x": 2}], "map": {"b": 2, "a": 1}})");
    // The last argument asks for exactly that many items; another count would be a fault.
    const Node list = r.List(root, "list", Need::Required, 2);
    ASSERT_EQ(r.Size(list), 2u);
    int sum = 0;
    for (size_t i = 0; i < r.Size(list); ++i) {
        int x = 0;
        const Node e = r.ObjectAt(list, i);
        EXPECT_EQ(e.path, "list[" + std::to_string(i) + "]");
        r.Read(e, "x", x, Need::Required);
        sum += x;
    }
    EXPECT_EQ(sum, 3);
    // Members come sorted by key and not in the order of the text, where b stands before a.
    const auto members = r.Members(r.Object(root, "map"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].first, "a");
    EXPECT_EQ(members[0].second.path, "map.a");
    // Index 2 is one past the last item. The node returned tests as false, yet no fault is raised,
    // so ok() still holds afterwards.
    EXPECT_FALSE(r.At(list, 2)) << "past the end there is nothing";
    EXPECT_TRUE(r.ok()) << r.error();
}
}

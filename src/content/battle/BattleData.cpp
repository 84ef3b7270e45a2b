#include "content/battle/BattleData.h"

#include "content/battle/BattleDataText.h"

#include "platform/CharacterRig.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

namespace {
using nlohmann::json;

struct Reader {
    std::string& error;

    bool Fail(const std::string& key, const char* want)
    {
        error = "data/battle.json: \"" + key + "\" must be " + want;
        return false;
    }
    bool Number(const json& j, const char* key, const std::string& path, float& out)
    {
        if (!j.contains(key))
            return true;
        if (!j[key].is_number())
            return Fail(path + key, "a number");
        out = j[key].get<float>();
        return true;
    }
    bool Integer(const json& j, const char* key, const std::string& path, int& out)
    {
        if (!j.contains(key))
            return true;
        if (!j[key].is_number_integer())
            return Fail(path + key, "a whole number");
        out = j[key].get<int>();
        return true;
    }
    bool Bool(const json& j, const char* key, const std::string& path, bool& out)
    {
        if (!j.contains(key))
            return true;
        if (!j[key].is_boolean())
            return Fail(path + key, "true or false");
        out = j[key].get<bool>();
        return true;
    }
    bool Pair(const json& j, const char* key, const std::string& path, Vector2& out)
    {
        if (!j.contains(key))
            return true;
        const json& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return Fail(path + key, "two numbers");
        out = { v[0].get<float>(), v[1].get<float>() };
        return true;
    }
    bool Object(const json& j, const char* key, const std::string& path)
    {
        if (j.contains(key) && !j[key].is_object())
            return Fail(path + key, "an object");
        return true;
    }
};

int ClassOf(const std::string& name)
{
    if (name == "Warrior")
        return 0;
    if (name == "Mage")
        return 1;
    if (name == "Archer")
        return 2;
    return -1;
}
}

bool BattleData::FromJson(std::string_view text, BattleData& out, std::string& error)
{
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "data/battle.json: not a JSON object";
        return false;
    }
    BattleData d;
    Reader r { error };
    if (!r.Object(root, "player", "") || !r.Object(root, "camera", "") || !r.Object(root, "clips", "")
        || !r.Object(root, "spells", ""))
        return false;
    if (root.contains("player")) {
        const json& p = root["player"];
        if (!r.Integer(p, "movementSpeed", "player.", d.movementSpeed)
            || !r.Number(p, "startPlusHealthEquip", "player.", d.startPlusHealthEquip)
            || !r.Pair(p, "facingBox", "player.", d.facingBox)
            || !r.Number(p, "facingReach", "player.", d.facingReach)
            || !r.Number(p, "bodyRadius", "player.", d.bodyRadius))
            return false;
    }
    if (root.contains("camera")) {
        const json& c = root["camera"];
        if (!r.Number(c, "orthographicSize", "camera.", d.cameraSize)
            || !r.Pair(c, "offset", "camera.", d.cameraOffset)
            || !r.Number(c, "damping", "camera.", d.cameraDamping)
            || !r.Number(c, "panSpeed", "camera.", d.cameraPanSpeed))
            return false;
    }
    if (!r.Number(root, "arrowSpeed", "", d.arrowSpeed))
        return false;
    if (d.arrowSpeed <= 0)
        return r.Fail("arrowSpeed", "above 0");
    if (root.contains("clips")) {
        for (const auto& [name, v] : root["clips"].items()) {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return r.Fail("clips." + name, "[length, event time]");
            const float length = v[0].get<float>(), at = v[1].get<float>();
            if (length <= 0 || at < 0 || at > length)
                return r.Fail("clips." + name, "a length above 0 and an event time within it");
            d.clips[name] = { length, at };
        }
    }
    if (root.contains("enemies")) {
        const json& list = root["enemies"];
        if (!list.is_array())
            return r.Fail("enemies", "a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            const std::string path = "enemies[" + std::to_string(i) + "].";
            if (!e.is_object())
                return r.Fail("enemies[" + std::to_string(i) + "]", "an object");
            Enemy kind;
            if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
                return r.Fail(path + "name", "a non-empty text");
            kind.name = e["name"].get<std::string>();
            if (!e.contains("class") || !e["class"].is_string() || ClassOf(e["class"].get<std::string>()) < 0)
                return r.Fail(path + "class", "\"Warrior\", \"Mage\" or \"Archer\"");
            kind.classChar = ClassOf(e["class"].get<std::string>());
            if (!r.Number(e, "armor", path, kind.armor) || !r.Number(e, "cd", path, kind.cd)
                || !r.Bool(e, "twoHanded", path, kind.twoHanded) || !r.Pair(e, "contact", path, kind.contact))
                return false;
            if (e.contains("color")) {
                if (!e["color"].is_string())
                    return r.Fail(path + "color", "a \"#RRGGBB\" text");
                kind.color = e["color"].get<std::string>();
            }
            d.enemies.push_back(kind);
        }
    }
    if (root.contains("spells")) {
        for (const auto& [name, s] : root["spells"].items()) {
            const std::string path = "spells." + name + ".";
            if (!s.is_object())
                return r.Fail("spells." + name, "an object");
            Spell spell;
            if (!r.Number(s, "radius", path, spell.radius) || !r.Bool(s, "isAction", path, spell.isAction)
                || !r.Number(s, "timeAlive", path, spell.timeAlive))
                return false;
            d.spells[name] = spell;
        }
    }
    if (root.contains("bolts")) {
        const json& b = root["bolts"];
        if (!b.is_array() || b.size() != 3)
            return r.Fail("bolts", "three numbers");
        d.bolts.clear();
        for (const auto& v : b) {
            if (!v.is_number())
                return r.Fail("bolts", "three numbers");
            d.bolts.push_back(v.get<float>());
        }
    }
    out = std::move(d);
    return true;
}

void BattleData::ApplyClips(CharacterRig& rig) const
{
    for (const auto& [name, clip] : clips)
        rig.clips[name] = { clip.first, clip.second };
}

const BattleData& BattleData::Main()
{
    static const BattleData data = [] {
        BattleData d;
        std::string error;
        if (!FromJson(BattleDataText::Battle(), d, error))
            Log::Error("BattleData: {}; the battle runs on its defaults", error);
        return d;
    }();
    return data;
}

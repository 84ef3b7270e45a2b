/*
 * Turns the battle's JSON text into a BattleData and hands the result out. FromJson fills a local
 * copy that starts from the defaults, gathers failures in one JsonFields reader, and replaces the
 * caller's data only if that reader ends without an error. Main runs it once on the embedded text
 * and keeps the result, and ApplyClips copies the clip timings from a BattleData to a rig.
 */
#include "content/battle/BattleData.h"

#include "content/battle/BattleDataText.h"
#include "core/JsonFields.h"

#include "platform/CharacterRig.h"
#include "platform/Log.h"

namespace {
using Need = JsonFields::Need;
using Node = JsonFields::Node;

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

void ReadEnemy(JsonFields& r, const Node& e, BattleData::Enemy& kind)
{
    std::string cls;
    if (!r.Read(e, "name", kind.name, Need::NonEmpty) || !r.Read(e, "class", cls, Need::Required))
        return;
    kind.classChar = ClassOf(cls);
    // ClassOf gives -1 for a name it does not know, and its match is case-sensitive, so "mage"
    // fails here.
    if (kind.classChar < 0)
        r.Fail(e, "class", "must be \"Warrior\", \"Mage\" or \"Archer\"");
    r.Read(e, "armor", kind.armor);
    r.Read(e, "cd", kind.cd);
    r.Read(e, "twoHanded", kind.twoHanded);
    r.Read(e, "contact", kind.contact);
    r.Read(e, "color", kind.color);
}
}

bool BattleData::FromJson(std::string_view text, BattleData& out, std::string& error)
{
    JsonFields r("data/battle.json");
    const Node root = r.Parse(text);
    BattleData d;
    const Node player = r.Object(root, "player");
    r.Read(player, "movementSpeed", d.movementSpeed);
    r.Read(player, "startPlusHealthEquip", d.startPlusHealthEquip);
    r.Read(player, "facingBox", d.facingBox);
    r.Read(player, "facingReach", d.facingReach);
    r.Read(player, "bodyRadius", d.bodyRadius);
    const Node camera = r.Object(root, "camera");
    r.Read(camera, "orthographicSize", d.cameraSize);
    r.Read(camera, "offset", d.cameraOffset);
    r.Read(camera, "damping", d.cameraDamping);
    r.Read(camera, "panSpeed", d.cameraPanSpeed);
    if (r.Read(root, "arrowSpeed", d.arrowSpeed) && d.arrowSpeed <= 0)
        r.Fail(root, "arrowSpeed", "must be above 0");
    const Node bodies = r.Object(root, "bodies");
    // The negated test also refuses a NaN, for which every ordered comparison is false.
    if (r.Read(bodies, "heroMass", d.heroMass) && !(d.heroMass > 0))
        r.Fail(bodies, "heroMass", "must be above 0");
    if (r.Read(bodies, "enemyGap", d.enemyGap) && !(d.enemyGap >= 0 && d.enemyGap <= 1))
        r.Fail(bodies, "enemyGap", "must be between 0 and 1");
    for (const auto& [name, clip] : r.Members(r.Object(root, "clips"))) {
        Vector2 v;
        if (!r.Value(clip, v))
            break;
        // The pair is length, then event time: [0.5, 0.5] passes with the event at the very end,
        // [0.5, 0.6] does not.
        if (v.x <= 0 || v.y < 0 || v.y > v.x) {
            r.Fail(clip, "must be a length above 0 and an event time within it");
            break;
        }
        d.clips[name] = { v.x, v.y };
    }
    const Node enemies = r.List(root, "enemies");
    for (size_t i = 0; i < r.Size(enemies); ++i) {
        Enemy kind;
        ReadEnemy(r, r.ObjectAt(enemies, i), kind);
        d.enemies.push_back(kind);
    }
    for (const auto& [name, node] : r.Members(r.Object(root, "spells"))) {
        Spell spell;
        r.Read(node, "radius", spell.radius);
        r.Read(node, "isAction", spell.isAction);
        r.Read(node, "timeAlive", spell.timeAlive);
        d.spells[name] = spell;
    }
    if (const Node bolts = r.List(root, "bolts", Need::Optional, 3)) {
        // Without the clear, the listed radii would come after the default 0.3, 0.35 and 0.4; with
        // no list the defaults stay.
        d.bolts.clear();
        for (size_t i = 0; i < r.Size(bolts); ++i) {
            float radius = 0;
            r.Value(r.At(bolts, i), radius);
            d.bolts.push_back(radius);
        }
    }
    // A failure above does not return from here, so this check decides for all of them: one bad
    // key discards the whole parse, including the keys that read well.
    if (!r.Result(error))
        return false;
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
        // After a failure d still holds the member defaults, which have no clips, enemies or
        // spells.
        return d;
    }();
    return data;
}

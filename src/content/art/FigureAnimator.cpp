/*
 * Turns what a character rig is doing into the names of the pictures to draw. Each LateUpdate
 * takes the view being shown, lets Track choose an animation and frame from the rig's state and
 * its own clocks, and writes the matching names into the renderers of the body and the worn items.
 * The names are kept and built again only when something they are made of changes.
 */
#include "content/art/FigureAnimator.h"

#include "combat/CombatUnit.h"
#include "content/art/FigureArt.h"
#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/Time.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// The worn items' child objects, as the rig names them.
const std::array<std::string, CharacterRig::SlotCount> kSlotNames = [] {
    std::array<std::string, CharacterRig::SlotCount> out;
    for (int slot = 0; slot < CharacterRig::SlotCount; ++slot)
        out[static_cast<size_t>(slot)] = "Slot" + std::to_string(slot);
    return out;
}();

// At least 1 even for an unknown animation, so Track can take a remainder by it.
int Frames(const std::string& animation)
{
    const FigureArt::Animation* a = FigureArt::FindAnimation(animation);
    return a ? std::max(1, a->frames) : 1;
}

float FrameSeconds(const std::string& animation, float fallback)
{
    const FigureArt::Animation* a = FigureArt::FindAnimation(animation);
    return a && a->seconds > 0 ? a->seconds : fallback;
}

std::string Lower(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A clip stretched over its length: the frame for a time into it.
int Stretched(float time, float length, int frames)
{
    // A clip without length shows its last frame. Otherwise 0.25 s into 0.5 s with 4 frames gives
    // frame 2.
    if (length <= 0)
        return frames - 1;
    return std::clamp(static_cast<int>(time / length * static_cast<float>(frames)), 0, frames - 1);
}
}

void FigureAnimator::Track(CharacterRig& rig, float dt)
{
    // The order of the tests is the priority: death, action, hit, run, idle.
    if (rig.state() == RigState::Death) {
        if (!dying)
            deathTime = 0;
        dying = true;
        deathTime += dt;
        // Death time is not wrapped, so the clamp in Stretched holds the last frame.
        shown = { "death", Stretched(deathTime, rig.clips["Death"].length, Frames("death")) };
        return;
    }
    dying = false;
    const std::string& action = rig.currentAction();
    if (action != lastAction) {
        lastAction = action;
        actionTime = 0;
    }
    // A changed count starts the reaction, for 0.12 s at least. The time only runs down when no
    // action is playing, so a hit taken during an attack shows after it.
    if (rig.hitReactions() != lastHits) {
        lastHits = rig.hitReactions();
        hitTime = std::max(0.12f, rig.clips["Hit"].length);
    }
    if (!action.empty()) {
        actionTime += dt;
        const std::string name = Lower(action);
        const float length = rig.clips[action].length;
        // An action that outlasts its clip starts over; the 0.01 keeps fmod from dividing by zero.
        shown = { name, Stretched(std::fmod(actionTime, std::max(length, 0.01f)), length, Frames(name)) };
        return;
    }
    if (hitTime > 0) {
        hitTime -= dt;
        shown = { "hit", 0 };
        return;
    }
    if (rig.state() == RigState::Run) {
        walkTime += dt;
        idleTime = 0;
        const int n = Frames("walk");
        shown = { "walk", static_cast<int>(walkTime / FrameSeconds("walk", 0.12f)) % n };
        return;
    }
    walkTime = 0;
    idleTime += dt;
    shown = { "idle", static_cast<int>(idleTime / FrameSeconds("idle", 0.5f)) % Frames("idle") };
}

void FigureAnimator::Aura(int ability, float dt)
{
    // Made at the first call and then reused as a child of this unit.
    if (!aura) {
        aura = GameObject::Create("BossAura", gameObject());
        aura->transform().SetLocalPosition({ 0, -0.55f, 0.04f });
        auto* r = aura->AddComponent<SpriteRenderer>();
        r->size = { 1.5f, 0.75f };
        r->sortingOrder = 4;
    }
    auraTime += dt;
    auto* r = aura->GetComponent<SpriteRenderer>();
    r->sprite = Sprite { "battle/aura/" + std::to_string(ability) };
    // A slow pulse, so the ring reads as alive rather than as a floor mark.
    r->color = { 1, 1, 1, 0.65f + 0.3f * std::sin(auraTime * 4.f) };
    aura->SetActive(!dying);
}

std::string FigureAnimator::Suffix() const
{
    return "/" + std::to_string(names.view) + "/" + names.frame.animation + "/"
        + std::to_string(names.frame.frame);
}

void FigureAnimator::LateUpdate()
{
    auto* rig = GetComponent<CharacterRig>();
    if (!rig)
        return;
    const int view = rig->shownView();
    GameObject* viewObject = rig->ViewObject(view);
    if (!viewObject)
        return;
    // Has to run before Aura, which hides the ring according to the dying flag set here.
    Track(*rig, Time::deltaTime());
    auto* body = viewObject->GetComponent<SpriteRenderer>();
    auto* unit = GetComponent<CombatUnit>();
    // -1 marks a unit that is no boss, and so gets neither aura nor boss figure.
    const int boss = unit && unit->isBoss ? std::clamp(CombatUnit::idSpellBoss, 0, 3) : -1;
    if (boss >= 0)
        Aura(boss, Time::deltaTime());
    const std::string& source = rig->bodySprites[0].name;
    // Anything that goes into a name has to be compared here, or a stale picture stays on.
    if (view != names.view || boss != names.boss || shown.animation != names.frame.animation
        || shown.frame != names.frame.frame || source != names.source) {
        names.view = view;
        names.boss = boss;
        names.frame = shown;
        names.source = source;
        std::string base = source;
        // Drops the source's last segment, since Suffix supplies view, animation and frame
        // instead.
        if (const size_t slash = base.rfind('/'); slash != std::string::npos)
            base = base.substr(0, slash);
        if (boss >= 0)
            base = "battle/boss/" + std::to_string(boss);
        // Suffix reads the names struct, so view and frame are stored before this. An empty source
        // leaves the body's renderer untouched.
        names.body = base.empty() ? std::string() : base + Suffix();
        // Every worn item's name is made again for the new frame.
        names.worn = {};
    }
    if (body && !names.body.empty()) {
        if (body->sprite.name != names.body)
            body->sprite.name = names.body;
        // The figures are painted in their own colours.
        body->color = Color::White();
    }
    for (int slot = 0; slot < CharacterRig::SlotCount; ++slot) {
        const std::string& worn = rig->SlotSprite(slot);
        if (worn.empty())
            continue;
        const auto s = static_cast<size_t>(slot);
        // Also true after the reset above, which is how a new frame reaches an item that has not
        // changed.
        if (worn != names.worn[s]) {
            names.worn[s] = worn;
            names.slot[s] = worn + Suffix();
        }
        if (GameObject* child = viewObject->FindChild(kSlotNames[s]))
            if (auto* r = child->GetComponent<SpriteRenderer>(); r && r->sprite.name != names.slot[s])
                r->sprite.name = names.slot[s];
    }
}

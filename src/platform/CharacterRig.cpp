/*
 * Times a character's attacks and death and draws it through four view objects. SetState and Play
 * only reset timers and flags; Update then advances the action and the death clip and calls back
 * when their event times are reached. Death drops the running action and blocks new ones.
 * Equipment is put on every view, so turning the character only switches which view is active.
 * Awake has to run before Equip, which draws only on views that exist.
 */
#include "platform/CharacterRig.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace {
const char* const ViewNames[CharacterRig::ViewCount] = { "ViewFront", "ViewBack", "ViewLeft", "ViewRight" };
const std::string NoSprite;
}

void CharacterRig::Awake()
{
    for (int v = 0; v < ViewCount; ++v) {
        // A view already among the children is used as it stands; only a missing one gets a body
        // and a shadow.
        GameObject* view = gameObject()->FindChild(ViewNames[v]);
        if (!view) {
            view = GameObject::Create(ViewNames[v], gameObject());
            auto* body = view->AddComponent<SpriteRenderer>();
            body->sprite = bodySprites[static_cast<size_t>(v)];
            body->size = bodySize;
            body->sortingOrder = 5;
            GameObject* shadow = GameObject::Create("Shadow", view);
            // For a body of 1 by 1.4 the shadow sits at y -0.63 and is 0.8 wide.
            shadow->transform().SetLocalPosition({ 0, -bodySize.y * 0.45f, 0.05f });
            auto* s = shadow->AddComponent<SpriteRenderer>();
            s->sprite = Sprite { "rig/shadow" };
            s->size = { bodySize.x * 0.8f, 0.3f };
            s->color = { 0, 0, 0, 0.35f };
        }
        views[static_cast<size_t>(v)] = view;
    }
    ShowView(viewShown);
}

GameObject* CharacterRig::ViewObject(int view) const
{
    return view >= 0 && view < ViewCount ? views[static_cast<size_t>(view)] : nullptr;
}

void CharacterRig::ShowView(int view)
{
    if (view < 0 || view >= ViewCount) {
        Log::Warn("CharacterRig: no view {}", view);
        return;
    }
    viewShown = view;
    for (int v = 0; v < ViewCount; ++v) {
        if (GameObject* o = views[static_cast<size_t>(v)]) {
            // Undoes the sideways offsets that ShowAllViews gives.
            o->transform().SetLocalPosition({ 0, 0, 0 });
            o->SetActive(v == view);
        }
    }
}

void CharacterRig::ShowAllViews()
{
    viewShown = -1;
    for (int v = 0; v < ViewCount; ++v) {
        if (GameObject* o = views[static_cast<size_t>(v)]) {
            // Centres the row on the rig: with a body width of 1 the views stand at -1.8, -0.6,
            // 0.6 and 1.8.
            o->transform().SetLocalPosition({ (static_cast<float>(v) - 1.5f) * bodySize.x * 1.2f, 0, 0 });
            o->SetActive(true);
        }
    }
}

void CharacterRig::SetState(RigState value)
{
    // Setting Death again must not restart the death clip or repeat its callbacks.
    if (value == currentState)
        return;
    const RigState old = currentState;
    currentState = value;
    if (value == RigState::Death) {
        // A missing clip counts as length 0 and event time 0, so both death callbacks come in the
        // next Update.
        if (!clips.count(DeathClip))
            Log::Warn("CharacterRig: '{}' has no death clip; it dies at once", gameObject()->name);
        deathTime = 0;
        preDeathFired = false;
        deathFired = false;
        // A unit that dies in the middle of a swing does not land it.
        action.clear();
    }
    if (old == RigState::Death) {
        // Iterates over a copy, because a listener may add another and so reallocate the vector.
        // Listeners stay registered for the next death.
        auto listeners = deathExitListeners;
        for (auto& l : listeners)
            l();
    }
}

void CharacterRig::Play(const std::string& name)
{
    if (!clips.count(name)) {
        Log::Warn("CharacterRig: no action \"{}\" on '{}'", name, gameObject()->name);
        return;
    }
    // A hit is only counted, so it neither interrupts a running attack nor depends on the state.
    if (name == Hit) {
        ++hitCount;
        return;
    }
    if (currentState == RigState::Death)
        return;
    // Replaces a running action, whose hit frame is lost if it had not come yet. The new playCount
    // tells AdvanceAction about the change.
    action = name;
    ++playCount;
    actionTime = 0;
    actionFired = false;
}

void CharacterRig::Update()
{
    const float dt = Time::deltaTime();
    // The action goes first: if its hit callback sets this rig to Death, the death clip already
    // advances in the same Update.
    AdvanceAction(dt);
    AdvanceDeath(dt);
}

void CharacterRig::AdvanceAction(float dt)
{
    if (action.empty())
        return;
    auto it = clips.find(action);
    const Clip clip = it == clips.end() ? Clip {} : it->second;
    actionTime += dt;
    // With length 0.5 and event time 0.3, steps of 0.2 fire at 0.4 and end the action at 0.6. One
    // long step does both at once, so a slow frame does not skip the hit.
    if (!actionFired && actionTime >= clip.eventTime) {
        actionFired = true;
        // The callback may start the next action; only the clip that fired is ended below.
        const int fired = playCount;
        if (onHitFrame)
            onHitFrame();
        if (playCount != fired)
            return;
    }
    if (actionTime >= clip.length)
        action.clear();
}

void CharacterRig::AdvanceDeath(float dt)
{
    if (currentState != RigState::Death || deathFired)
        return;
    auto it = clips.find(DeathClip);
    const Clip clip = it == clips.end() ? Clip {} : it->second;
    deathTime += dt;
    if (!preDeathFired && deathTime >= clip.eventTime) {
        preDeathFired = true;
        if (onPreDeath)
            onPreDeath();
    }
    // The state is tested again because onPreDeath may have moved the rig out of Death, and then
    // onDeath must not follow.
    if (deathTime >= clip.length && currentState == RigState::Death) {
        deathFired = true;
        if (onDeath)
            onDeath();
    }
}

std::vector<std::string> CharacterRig::FindSprites(Family family, const std::string& path) const
{
    std::vector<std::string> found;
    if (family < 0 || family >= FamilyCount)
        return found;
    // An identifier listed twice is returned twice, which lets a caller notice that the match is
    // not unique.
    for (const auto& id : spriteCollections[static_cast<size_t>(family)])
        if (id == path)
            found.push_back(id);
    return found;
}

void CharacterRig::Equip(int slot, const std::string& spriteId)
{
    if (slot < 0 || slot >= SlotCount) {
        Log::Warn("CharacterRig: no equipment slot {}", slot);
        return;
    }
    slots[static_cast<size_t>(slot)] = spriteId;
    for (GameObject* view : views) {
        if (!view)
            continue;
        const std::string childName = "Slot" + std::to_string(slot);
        GameObject* child = view->FindChild(childName);
        if (!child) {
            child = GameObject::Create(childName, view);
            // Higher slots lie nearer the front: slot 0 at z -0.01 with order 6, slot 10 at -0.11
            // with order 16, all above the body's order 5.
            child->transform().SetLocalPosition({ 0, 0, -0.01f * static_cast<float>(slot + 1) });
            child->AddComponent<SpriteRenderer>()->size = bodySize;
        }
        auto* r = child->GetComponent<SpriteRenderer>();
        r->sprite = Sprite { spriteId };
        r->sortingOrder = 6 + slot;
        // An emptied slot hides its child and keeps it for the next picture.
        child->SetActive(!spriteId.empty());
    }
}

const std::string& CharacterRig::SlotSprite(int slot) const
{
    // The result is a reference, so a bad slot needs an empty string that outlives the call.
    return slot >= 0 && slot < SlotCount ? slots[static_cast<size_t>(slot)] : NoSprite;
}

void CharacterRig::AddStateExitListener(const std::string& name, std::function<void()> listener)
{
    if (name == DeathClip)
        deathExitListeners.push_back(std::move(listener));
    else
        Log::Warn("CharacterRig: no state handler \"{}\"", name);
}

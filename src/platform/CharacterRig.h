#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Rendering.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The layered 2D character rig: four facing views (front, back, left, right), each drawn from a
// body picture with the equipment pictures on top, an animator with an integer state and named
// action triggers, and animation events. A clip's length and its event time are template data;
// the rig only keeps time and calls back, so that the logic can be driven headless.
//
// Events: every attack action calls onHitFrame at its event time; the death state calls
// onPreDeath at its event time and onDeath when it has played; leaving a state that has a
// handler raises that handler's exit listeners.

// The animator's states, as the integer parameter the rig's animations are keyed by.
enum class RigState : int { Idle = 0, Run = 3, Death = 9 };

class CharacterRig : public Component {
public:
    enum View { Front = 0, Back = 1, Left = 2, Right = 3 };
    static constexpr int ViewCount = 4;
    // Equipment slot codes.
    enum Slot {
        ArmorSlot = 0,
        HelmetSlot = 1,
        VestSlot = 2,
        BracersSlot = 3,
        LeggingsSlot = 4,
        MeleeWeapon1HSlot = 5,
        MeleeWeapon2HSlot = 6,
        BowSlot = 7,
        CrossbowSlot = 8,
        FirearmSlot = 9,
        ShieldSlot = 10,
    };
    static constexpr int SlotCount = 11;
    // Sprite families that item pictures are looked up in.
    enum Family {
        ArmorFamily,
        ShieldFamily,
        Melee1HFamily,
        Melee2HFamily,
        BowFamily,
        CrossbowFamily,
        FirearmFamily
    };
    static constexpr int FamilyCount = 7;
    enum class WeaponType { Melee1H, Melee2H, Bow, Crossbow, Firearm };

    // Action trigger names.
    static constexpr const char* Slash1H = "Slash1H";
    static constexpr const char* Slash2H = "Slash2H";
    static constexpr const char* ShotBow = "ShotBow";
    static constexpr const char* Jab = "Jab";
    static constexpr const char* Stab = "Stab";
    static constexpr const char* Hit = "Hit";
    static constexpr const char* DeathClip = "Death";

    struct Clip {
        float length { 0 };
        // The hit frame of an attack, or the pre-death notice of the death clip.
        float eventTime { 0 };
    };

    // Clip data by action name (and "Death" for the death state). The template sets it (the
    // game's timings are data/battle.json's); an action without a clip does not play, and a
    // rig without a death clip dies at once.
    std::map<std::string, Clip> clips;
    // The body picture of each view; a view object is made for each when the rig wakes.
    std::array<Sprite, ViewCount> bodySprites {};
    Vector2 bodySize { 1, 1.4f };
    // Item pictures available per family, by identifier (the item's sprite path).
    std::array<std::vector<std::string>, FamilyCount> spriteCollections {};
    WeaponType weaponType { WeaponType::Melee1H };

    std::function<void()> onHitFrame;
    std::function<void()> onPreDeath;
    std::function<void()> onDeath;

    void Awake() override;
    void Update() override;

    // Shows one view (its body, equipment and shadow) and hides the others.
    void ShowView(int view);
    // Shows all four views side by side, as the rig's tools do.
    void ShowAllViews();
    // The view shown, or -1 when all four are.
    int shownView() const { return viewShown; }
    GameObject* ViewObject(int view) const;

    void SetState(RigState value);
    RigState state() const { return currentState; }
    // Fires an action trigger; an unknown name is logged and ignored.
    void Play(const std::string& action);
    // The attack action still playing, "" when none.
    const std::string& currentAction() const { return action; }
    int hitReactions() const { return hitCount; }

    void SetExpression(const std::string& expression) { face = expression; }
    const std::string& expression() const { return face; }
    bool IsTwoHanded() const { return weaponType == WeaponType::Melee2H; }

    // The identifiers of a family that equal a path: the equipment operations need exactly one.
    std::vector<std::string> FindSprites(Family family, const std::string& path) const;
    // Puts a picture on a slot ("" empties it); a bad slot code is logged and ignored.
    void Equip(int slot, const std::string& spriteId);
    const std::string& SlotSprite(int slot) const;

    bool HasStateHandler(const std::string& name) const { return name == DeathClip; }
    // Called when the animator leaves the named state.
    void AddStateExitListener(const std::string& name, std::function<void()> listener);

private:
    void AdvanceAction(float dt);
    void AdvanceDeath(float dt);

    std::array<GameObject*, ViewCount> views {};
    std::array<std::string, SlotCount> slots {};
    int viewShown { Right };
    RigState currentState { RigState::Idle };
    std::string action;
    float actionTime { 0 };
    bool actionFired { false };
    int playCount { 0 };
    float deathTime { 0 };
    bool preDeathFired { false };
    bool deathFired { false };
    int hitCount { 0 };
    std::string face { "Default" };
    std::vector<std::function<void()>> deathExitListeners;
};

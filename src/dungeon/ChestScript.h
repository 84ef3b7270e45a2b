#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"

#include <array>
#include <vector>

// A chest of the stage. An ordinary chest gives a potion, spare parts and rune upgrades; the
// final chest falls where the last enemy died when the stage is cleared and gives equipment,
// perhaps a rune, and rune upgrades. A chest opens once, when the player walks into it; the
// final chest only after it has landed.
class ChestScript : public Component {
public:
    static constexpr float FallSpeed = 14;
    static constexpr float Depth = -2.9f;
    static constexpr float FinalDepth = -2;

private:
    struct Statics {
        Vector3 finalChestCoord {};
        std::vector<ChestScript*> live;
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // Where the final chest lands: the position of the most recent enemy death.
    static inline Vector3& finalChestCoord = statics.finalChestCoord;
    // The chests that exist, in the order they woke: each adds itself when it wakes and leaves
    // when its object is destroyed, so that a lookup need not walk the whole stage.
    static inline std::vector<ChestScript*>& live = statics.live;

    PrefabRef impactEffect;
    Sprite openChest { "dungeon/chest/open" };
    // The final chest's own pictures: shown when it starts, and once it has been opened.
    Sprite finalClosedChest { "dungeon/chest/final" };
    Sprite finalOpenChest { "dungeon/chest/final/open" };
    bool isOpen { false };
    // Anchors of the floating texts, as offsets from the chest.
    std::array<Vector3, 3> point { Vector3 { 0, 0.9f, 0 }, Vector3 { 0, 0.5f, 0 }, Vector3 { 0, 1.3f, 0 } };
    GameObject* effect { nullptr };
    GameObject* effectFinal { nullptr };
    bool finalChest { false };
    bool isGrounded { false };
    // The four rolls, each 1 to 100, made when the chest starts.
    int chance { 0 };
    int chanceRune { 0 };
    int chanceParts { 0 };
    int curRuneChance { 0 };

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void ChestOpen();

private:
    void OpenOrdinary();
    void OpenFinal();
    void AfterOpen();
    Vector3 At(int i) const;
};

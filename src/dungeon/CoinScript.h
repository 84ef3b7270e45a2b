#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

#include <string>
#include <vector>

// A coin of the stage: walking into it adds its gold to the stage ledger.
class CoinScript : public Component {
    struct Statics {
        std::vector<CoinScript*> live;
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The coins that exist, in the order they woke (as ChestScript::live); a collected coin is
    // hidden, not destroyed, and stays in the list.
    static inline std::vector<CoinScript*>& live = statics.live;

    static constexpr float Depth = -4;

    PrefabRef impact;
    // Gold, a real number from 1 to 4 drawn when the coin starts.
    float amount { 0 };
    // Anchor of the floating text, as an offset from the coin.
    Vector3 hitPoint { 0, 0.6f, 0 };

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void Collect();
    // The custom number format "#": a whole number, halves away from zero, nothing for 0.
    static std::string WholeText(float value);
};

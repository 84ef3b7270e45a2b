#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

// A coin of the stage: walking into it adds its gold to the stage ledger.
class CoinScript : public Component {
public:
    static constexpr float Depth = -4;

    PrefabRef impact;
    // Gold, a real number from 1 to 4 drawn when the coin starts.
    float amount { 0 };
    // Anchor of the floating text, as an offset from the coin.
    Vector3 hitPoint { 0, 0.6f, 0 };

    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void Collect();
    // The custom number format "#": a whole number, halves away from zero, nothing for 0.
    static std::string WholeText(float value);
};

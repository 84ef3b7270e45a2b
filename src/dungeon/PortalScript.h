#pragma once

#include "platform/Component.h"

// The stage's exit portal.
class PortalScript : public Component {
public:
    static constexpr float Depth = -5;

private:
    struct Statics {
        bool isInPortal { false };
        PortalScript* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // True while the player stands in the portal; cleared for every new stage.
    static inline bool& isInPortal = statics.isInPortal;
    // The open portal, from when it wakes until its object is destroyed.
    static inline PortalScript*& instance = statics.instance;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

private:
    void ShowIcons(bool inPortal);
};

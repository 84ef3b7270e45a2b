#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

class Image;

// Reads the on-screen joystick: the knob carries a trigger, and eight sector zones around it are
// tagged with their direction. While the knob overlaps a zone its flag is set; several can be at
// once. On the desktop builds W, A, S and D drive the straight flags as well.
class JstPos : public Component {
    struct Statics {
        JstPos* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline JstPos*& instance = statics.instance;
    // Sector tags, in the order of the flags below.
    static const std::array<std::string, 8> ZoneTags;

    bool directionLeft { false };
    bool directionRight { false };
    bool directionUp { false };
    bool directionDown { false };
    bool directionUpLeft { false };
    bool directionDownLeft { false };
    bool directionDownRight { false };
    bool directionUpRight { false };
    // Diagonal highlights: down-left, down-right, up-left, up-right.
    std::array<Image*, 4> backDirection {};

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    // The flags in the order left, right, up, down, up-left, down-left, down-right, up-right.
    std::array<bool, 8> Flags() const;
    // Sets the flag of a zone tag; other tags are ignored.
    void SetZone(const std::string& tag, bool on);
    void Clear();
};

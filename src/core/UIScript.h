#pragma once

#include "Component.h"

#include <string>

class Text;

// The top bar of the hub and the battle, with the alert line that every part uses for short
// notices.
class UIScript : public Component {
public:
    static UIScript* instance;
    // Notification dot of the inventory button: new items wait in the bag.
    static bool isNotifInventory;

    // The alert line, set in the scene.
    Text* textAllert { nullptr };

    void Awake() override { instance = this; }
    void OnDestroy() override
    {
        if (instance == this)
            instance = nullptr;
    }

    // Shows the alert line with a text.
    void TextAllert(const std::string& _text);
};

#pragma once

#include "platform/Component.h"

class GameObject;
class Text;

// Shows an object (a caption, a picture) exactly while a text it belongs to has something to
// say: "In bag" beside a count that is empty for an item not in the bag, the next free chest's
// caption beside a countdown that is empty once it is free.
class ShownWithText : public Component {
public:
    Text* watched { nullptr };
    GameObject* target { nullptr };

    // Puts one on the target's parent, so that it runs while the target is hidden.
    static ShownWithText* Attach(GameObject* target, Text* watched);

    void LateUpdate() override;
};

#pragma once

#include "platform/Component.h"

class Button;
class GameObject;

// One entry of the skills panel: the skill it shows, its position, its "new" marker and button.
class SkillIdSet : public Component {
public:
    int id { 0 };
    int idNum { 0 };
    GameObject* Notif { nullptr };
    Button* btn { nullptr };

    // The entry was clicked: selects it in the skills panel.
    void SetIdSkill();
    // Finishes an appointment into the slot numbered like this entry's skill id.
    void AppointSkillFinish();
};

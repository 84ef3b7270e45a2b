#include "dungeon/CharacterControls.h"

#include "GameObject.h"
#include "ProcessState.h"

CharacterControls* CharacterControls::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("CharacterControls", [] { CharacterControls::instance = nullptr; });
}

void CharacterControls::GetPanelLose(bool show)
{
    // FIXME: the loss panel's respawn count, button and sound come with the stage controller.
    if (panelLose)
        panelLose->SetActive(show);
}

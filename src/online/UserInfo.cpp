/*
 * Rewrites the label from GameState::lvlMax on every Update.
 */
#include "online/UserInfo.h"

#include "core/GameState.h"

#include "platform/UI.h"

#include <string>

void UserInfo::Update()
{
    if (txtLevel)
        txtLevel->text = std::to_string(GameState::lvlMax);
}

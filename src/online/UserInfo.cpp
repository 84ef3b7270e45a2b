#include "online/UserInfo.h"

#include "flow/GameManager.h"

#include "platform/UI.h"

#include <string>

void UserInfo::Update()
{
    if (txtLevel)
        txtLevel->text = std::to_string(GameManager::lvlMax);
}

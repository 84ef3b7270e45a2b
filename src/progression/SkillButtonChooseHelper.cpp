#include "progression/SkillButtonChooseHelper.h"

#include "progression/SkillsPanel.h"

#include "platform/ProcessState.h"

SkillButtonChooseHelper* SkillButtonChooseHelper::instance { nullptr };

namespace {
const bool registered
    = ProcessState::Register("SkillButtonChooseHelper", [] { SkillButtonChooseHelper::instance = nullptr; });
}

void SkillButtonChooseHelper::Awake()
{
    instance = this;
}

void SkillButtonChooseHelper::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void SkillButtonChooseHelper::AppointSkillFinish()
{
    if (SkillsPanel::instance)
        SkillsPanel::instance->AppointSkillFinish(id);
}

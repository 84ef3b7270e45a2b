/*
 * Publishes the button component through a static instance while it lives, and hands its slot
 * index to the skills panel when pressed; without a panel the press does nothing.
 */
#include "progression/SkillButtonChooseHelper.h"

#include "progression/SkillsPanel.h"

#include "platform/ProcessState.h"

SkillButtonChooseHelper::Statics SkillButtonChooseHelper::statics;
const bool SkillButtonChooseHelper::resetRegistered
    = ProcessState::Register("SkillButtonChooseHelper", [] { statics = {}; });

namespace {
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

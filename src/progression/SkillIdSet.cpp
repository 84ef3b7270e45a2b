/*
 * Passes an entry's clicks on to the skills panel; without a panel a selection is logged and an
 * appointment is dropped silently.
 */
#include "progression/SkillIdSet.h"

#include "progression/SkillsPanel.h"

#include "platform/Log.h"

void SkillIdSet::SetIdSkill()
{
    if (SkillsPanel::instance)
        SkillsPanel::instance->ChooseSkill(idNum, id);
    else
        Log::Warn("SkillIdSet: no skills panel for entry {}", idNum);
}

void SkillIdSet::AppointSkillFinish()
{
    if (SkillsPanel::instance)
        SkillsPanel::instance->AppointSkillFinish(id);
}

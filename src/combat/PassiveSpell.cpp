/*
 * Loads, raises and saves the passive skill levels and powers, which are static and so shared by
 * all instances. SetStartPassSpell brings in the profile's values; UpgradePassiveSpell raises a
 * level and calls RefreshPower, which stores the power and then saves.
 */
#include "combat/PassiveSpell.h"

#include "core/GameGPS.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

PassiveSpell::Statics PassiveSpell::statics;
const bool PassiveSpell::resetRegistered = ProcessState::Register("PassiveSpell", [] { statics = {}; });

namespace {
}

void PassiveSpell::OnDestroy()
{
    // A newer instance may have taken the slot in Awake, and it must stay.
    if (instance == this)
        instance = nullptr;
}

void PassiveSpell::SetStartPassSpell()
{
    nameSpell[0] = "Extra Health";
    for (size_t i = 0; i < idSpell.size(); ++i) {
        lvlSpell[i] = GameGPS::GetInt("lvlPassSpell" + std::to_string(i), lvlSpell[i]);
        powerSpell[i] = GameGPS::GetFloat("powerPassSpell" + std::to_string(i), powerSpell[i]);
    }
}

void PassiveSpell::UpgradePassiveSpell(int _id)
{
    if (_id < 0 || _id >= Count) {
        Log::Warn("PassiveSpell: no passive {}", _id);
        return;
    }
    lvlSpell[static_cast<size_t>(_id)] += 1;
    GameGPS::SetInt("lvlPassSpell" + std::to_string(_id), lvlSpell[static_cast<size_t>(_id)]);
    RefreshPower(_id);
}

void PassiveSpell::RefreshPower(int id)
{
    if (id < 0 || id >= Count)
        return;
    // Adds to the current power, so each call counts as one more level: 50 becomes 75.
    if (id == 0)
        powerSpell[0] += HealthPerLevel;
    GameGPS::SetFloat("powerPassSpell" + std::to_string(id), powerSpell[static_cast<size_t>(id)]);
    GameGPS::Save();
}

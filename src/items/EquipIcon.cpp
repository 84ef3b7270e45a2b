#include "items/EquipIcon.h"

#include "platform/ProcessState.h"

EquipIcon* EquipIcon::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("EquipIcon", [] { EquipIcon::instance = nullptr; });
}

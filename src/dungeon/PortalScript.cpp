#include "dungeon/PortalScript.h"

#include "ProcessState.h"

bool PortalScript::isInPortal { false };

namespace {
const bool registered = ProcessState::Register("PortalScript", [] { PortalScript::isInPortal = false; });
}

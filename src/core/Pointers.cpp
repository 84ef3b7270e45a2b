/*
 * Clears the shared instance on destruction, but only if it still points to this component.
 */
#include "core/Pointers.h"

#include "platform/ProcessState.h"

Pointers::Statics Pointers::statics;
const bool Pointers::resetRegistered = ProcessState::Register("Pointers", [] { statics = {}; });

namespace {
}

void Pointers::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

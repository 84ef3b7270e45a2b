#include "core/Pointers.h"

#include "platform/ProcessState.h"

Pointers* Pointers::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("Pointers", [] { Pointers::instance = nullptr; });
}

void Pointers::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

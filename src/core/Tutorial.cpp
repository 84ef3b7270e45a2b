#include "core/Tutorial.h"

#include "ProcessState.h"

// Defined here rather than inline so that every reader of the flags links this file and with it
// the reset below.
bool Tutorial::isOverTut { false };
bool Tutorial::isOverTutBattle { false };

namespace {
const bool registered = ProcessState::Register("Tutorial", [] {
    Tutorial::isOverTut = false;
    Tutorial::isOverTutBattle = false;
});
}

/*
 * Hands out catalogue pictures by index with a bounds check, and drops the shared instance pointer
 * when its holder is destroyed.
 */
#include "core/SpriteCollector.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

SpriteCollector::Statics SpriteCollector::statics;
const bool SpriteCollector::resetRegistered = ProcessState::Register("SpriteCollector", [] { statics = {}; });

namespace {
}

void SpriteCollector::OnDestroy()
{
    // Another catalogue's Awake may already have taken the pointer, so it is cleared by its holder
    // alone.
    if (instance == this)
        instance = nullptr;
}

Sprite SpriteCollector::At(const std::vector<Sprite>& list, int index, const char* listName)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        Log::Warn("SpriteCollector: {} has no picture {} (it holds {})", listName, index, list.size());
        return {};
    }
    return list[static_cast<size_t>(index)];
}

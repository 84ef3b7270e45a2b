#include "core/SpriteCollector.h"

#include "Log.h"
#include "ProcessState.h"

SpriteCollector* SpriteCollector::instance { nullptr };

namespace {
const bool registered = ProcessState::Register("SpriteCollector", [] { SpriteCollector::instance = nullptr; });
}

void SpriteCollector::OnDestroy()
{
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

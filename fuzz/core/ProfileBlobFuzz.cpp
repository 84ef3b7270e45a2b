// The profile blob decoder: what a device or the account server hands back to the game. The
// first byte chooses the layer: odd values feed the JSON reader directly (the cipher would hide
// most inputs from it), even values the whole blob path. Whatever decodes must encode and
// decode again to the same store, and whatever does not must say why.
#include "core/GameGPS.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool SameStore(const DataState& a, const DataState& b)
{
    if (a.items.size() != b.items.size())
        return false;
    if (a.realtimeSinceStartup != b.realtimeSinceStartup)
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (a.items[i].Key != b.items[i].Key || a.items[i].Value != b.items[i].Value)
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    DataState state;
    std::string error;
    bool decoded
        = (data[0] & 1) ? GameGPS::FromJson(input, state, error) : GameGPS::ReadBlob(input, state, error);
    if (!decoded) {
        if (error.empty())
            std::abort();
        return 0;
    }
    DataState again;
    if (!GameGPS::ReadBlob(GameGPS::BuildBlob(state), again, error) || !SameStore(state, again))
        std::abort();
    return 0;
}

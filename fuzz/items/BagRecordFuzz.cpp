// The bag's record as read from the save store, which comes from the device or a cloud copy.
// Whatever decodes must write out and read back to the same record; whatever does not must say
// why.
#include "items/InventoryDataState.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool Same(const InventoryDataState& a, const InventoryDataState& b)
{
    if (a.items.size() != b.items.size() || a.Field != b.Field || a.Money != b.Money)
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const auto& x = a.items[i];
        const auto& y = b.items[i];
        if (x.Item != y.Item || x.Size != y.Size || x.Counter != y.Counter || x.Position.x != y.Position.x
            || x.Position.y != y.Position.y)
            return false;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    InventoryDataState state;
    std::string error;
    if (!InventoryDataState::FromJson(input, state, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    InventoryDataState again;
    if (!InventoryDataState::FromJson(state.ToJson(), again, error) || !Same(state, again))
        std::abort();
    return 0;
}

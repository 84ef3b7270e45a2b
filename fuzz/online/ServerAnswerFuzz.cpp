// Every answer record's parser over the same bytes: none may crash, and a record that parses
// must hold what its reader promises (a code, goods with their fields).
#include "online/ServerAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string error;
    putconfig_Json put;
    const bool putOk = ServerAnswer::Parse(body, put, error);
    login_Json login;
    const bool loginOk = ServerAnswer::Parse(body, login, error);
    register_Json reg;
    ServerAnswer::Parse(body, reg, error);
    getcoin_Json coin;
    ServerAnswer::Parse(body, coin, error);
    listcoin_Json list;
    const bool listOk = ServerAnswer::Parse(body, list, error);
    // The shared head decides alike for every record: a login that parses has a readable head.
    if (loginOk && !putOk)
        std::abort();
    if (loginOk && login.code != put.code)
        std::abort();
    if (listOk && list.data)
        for (const auto& goods : *list.data)
            if (goods.type.size() > size || goods.image.size() > size)
                std::abort();
    if (!putOk && error.empty())
        std::abort();
    return 0;
}

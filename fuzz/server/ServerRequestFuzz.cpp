// Request handlers under arbitrary query strings and form bodies. Input: one byte picks the
// route and method, then the query text, a newline, and the body text.
#include "AccountService.h"
#include "HttpForm.h"
#include "Metrics.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"
#include "Storage.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A signed-in account whose token the seed inputs carry, so that the fuzzer reaches past the
// token check into the upload, credit and payment code.
constexpr const char* kToken = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

struct Harness {
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    Metrics metrics;
    std::unique_ptr<AccountService> service;

    Harness()
    {
        ServerCrypto::Init();
        spdlog::set_level(spdlog::level::off);
        config.argonOpsLimit = 1;
        config.argonMemLimitKiB = 8;
        config.dbPoolSize = 1;
        config.maxConfigBytes = 4096;
        config.sandboxPayments = true;
        config.sqliteSynchronous = "OFF";
        std::string error;
        storage = Storage::Open("sqlite::memory:", config, error);
        if (!storage)
            std::abort();
        storage->Migrate();
        const int64_t user = *storage->CreateUser("fuzz@example.com", "$argon2id$v=19$m=8,t=1,p=1$x$y", 0);
        storage->CreateSession(user, ServerCrypto::Sha256Hex(kToken), 0, INT64_MAX / 2, INT64_MAX / 4);
        GoodsCatalog goods;
        goods.LoadText(R"([{"goodsid":1,"coin":"100","image":"coin_a.png","price":199,"type":"coin"},)"
                       R"({"goodsid":2,"coin":"5","image":"icon_a.png","price":99,"type":"gem"}])",
            "fuzz goods");
        ServerPages pages;
        pages.checkout.SetText("{{amount}} {{kind}} {{price}} {{provider}} {{{step}}}");
        pages.message.SetText("{{title}} {{text}}");
        service = std::make_unique<AccountService>(config, *storage, std::move(goods), std::move(pages),
            metrics, [] { return int64_t { 1'000'000 }; });
    }
};

FormFields Parse(const std::string& text)
{
    return HttpForm::Parse(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size == 0)
        return 0;
    static const std::pair<const char*, const char*> routes[] = {
        { "POST", "/api/register" },
        { "POST", "/api/login" },
        { "POST", "/api/putconfig" },
        { "POST", "/api/getcoin" },
        { "POST", "/api/changeaccount" },
        { "GET", "/api/listcoin" },
        { "GET", "/api/payment" },
        { "GET", "/api/payment/checkout" },
        { "POST", "/api/payment/pay" },
        { "GET", "/healthcheck" },
        { "GET", "/metrics" },
        { "GET", "/api/login" },
        { "GET", "/elsewhere" },
    };
    const auto& route = routes[data[0] % std::size(routes)];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto newline = rest.find('\n');
    ApiRequest request;
    request.method = route.first;
    request.path = route.second;
    request.peer = "127.0.0.1";
    request.query = Parse(rest.substr(0, newline));
    if (newline != std::string::npos)
        request.form = Parse(rest.substr(newline + 1));
    const ApiResponse answer = harness.service->Handle(request);
    // Every answer is a status the server means to send, and JSON answers are JSON.
    // A 500 is an exception that no input should cause.
    if (answer.status < 200 || answer.status > 599 || answer.status == 500)
        std::abort();
    if (answer.contentType == "application/json" && !nlohmann::json::accept(answer.body))
        std::abort();
    return 0;
}

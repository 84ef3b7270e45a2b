// In-process figures of the account server; each is reported as budget_ratio (below 1 is
// within budget). The loopback load test with wrk is wrk_load.sh beside this file.
#include "../Budget.h"

#include "AccountService.h"
#include "Metrics.h"
#include "PasswordHasher.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"
#include "Storage.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <filesystem>

namespace {

struct Fixture {
    std::filesystem::path dir;
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    Metrics metrics;
    std::unique_ptr<AccountService> service;
    std::string userId;
    std::string token;

    Fixture()
    {
        ServerCrypto::Init();
        spdlog::set_level(spdlog::level::warn);
        dir = std::filesystem::temp_directory_path() / ("runedeep-bench-" + ServerCrypto::RandomHex(6));
        std::filesystem::create_directories(dir);
        config.argonOpsLimit = 1;
        config.argonMemLimitKiB = 8;
        std::string error;
        storage = Storage::Open("sqlite:" + (dir / "bench.db").string(), config, error);
        storage->Migrate();
        ServerPages pages;
        service
            = std::make_unique<AccountService>(config, *storage, GoodsCatalog {}, std::move(pages), metrics);
        ApiRequest r { "POST", "/api/register", {},
            { { "email", "bench@example.com" }, { "passwd", "password1" } }, "127.0.0.1" };
        const auto answer = nlohmann::json::parse(service->Handle(r).body);
        userId = std::to_string(answer["userid"].get<int64_t>());
        token = answer["token"];
    }
    ~Fixture()
    {
        service.reset();
        storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// One argon2id verification at the shipped cost: what a sign-in costs a core. Budget 250 ms.
void BM_PasswordVerifyDefaultCost(benchmark::State& state)
{
    ServerCrypto::Init();
    const ServerConfig defaults;
    PasswordHasher hasher(defaults.argonOpsLimit, defaults.argonMemLimitKiB * 1024, 1);
    const std::string hash = hasher.Hash("password1");
    BudgetTimer timer(0.250);
    for (auto _ : state)
        benchmark::DoNotOptimize(hasher.Verify(hash, "password1"));
    timer.Report(state);
}
BENCHMARK(BM_PasswordVerifyDefaultCost)->Unit(benchmark::kMillisecond)->Iterations(8);

// The credit collection route without HTTP: token check plus one UPDATE. Budget 0.5 ms.
void BM_GetCoinRoute(benchmark::State& state)
{
    Fixture f;
    ApiRequest r { "POST", "/api/getcoin", {},
        { { "userid", f.userId }, { "token", f.token }, { "uptime", "1" } }, "127.0.0.1" };
    BudgetTimer timer(0.0005);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service->Handle(r));
    timer.Report(state);
}
BENCHMARK(BM_GetCoinRoute)->Unit(benchmark::kMicrosecond);

// Storing an 8 KiB cloud copy with the shipped durable SQLite setting. Budget 10 ms.
void BM_PutConfigRoute(benchmark::State& state)
{
    Fixture f;
    std::string copy = ServerCrypto::RandomHex(4096);
    copy.resize(8192);
    ApiRequest r { "POST", "/api/putconfig", {},
        { { "userid", f.userId }, { "token", f.token }, { "config", copy } }, "127.0.0.1" };
    BudgetTimer timer(0.010);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service->Handle(r));
    timer.Report(state);
}
BENCHMARK(BM_PutConfigRoute)->Unit(benchmark::kMicrosecond);

} // namespace

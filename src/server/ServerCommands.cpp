/*
 * Runs the server's command line: Run parses one subcommand into Options, merges the settings and
 * either serves or does a single job on the database. Serve opens and migrates the storage, loads
 * goods and pages, binds, writes the ready file and then blocks in the server until a signal or a
 * failure ends it. ParentWatch and the stopper thread meet only through SIGTERM: the watch sends
 * it, and the stopper turns it into Stop. The exit code is 0 for success, 1 when the work failed
 * and 2 for wrong arguments or settings.
 */
#include "ServerCommands.h"

#include "AccountService.h"
#include "ApiServer.h"
#include "GoodsCatalog.h"
#include "Metrics.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"
#include "StaticSite.h"
#include "Storage.h"

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// One set of values shared by the subcommands, of which a run parses just one. An empty text means
// the option was not given; the amounts start at "0" so that credit can be given only one of them.
struct Options {
    std::string configFile {};
    std::string db {};
    std::string listen {};
    std::string readyFile {};
    int parentPid { 0 };
    std::string cert {};
    std::string key {};
    std::string dataDir {};
    std::string webDir {};
    bool allowPlainHttp { false };
    std::string email {};
    std::string coin { "0" };
    std::string gem { "0" };
    std::string source {};
    int copy { 0 };
};

void AddCommon(CLI::App* command, Options& o)
{
    command->add_option("--config", o.configFile, "TOML settings file");
    command->add_option("--db", o.db, "sqlite:PATH or postgresql://…");
}

// Settings file first, then the command line on top; an error text says what is wrong.
std::optional<std::string> BuildConfig(const Options& o, ServerConfig& config)
{
    if (!o.configFile.empty())
        if (auto error = config.LoadFile(o.configFile))
            return error;
    if (!o.db.empty())
        config.db = o.db;
    if (!o.listen.empty())
        config.listen = o.listen;
    if (!o.cert.empty())
        config.certFile = o.cert;
    if (!o.key.empty())
        config.keyFile = o.key;
    if (!o.dataDir.empty())
        config.dataDir = o.dataDir;
    if (!o.webDir.empty())
        config.webDir = o.webDir;
    // The flag can only switch plain HTTP on; leaving it out keeps what the file says.
    if (o.allowPlainHttp)
        config.allowPlainHttp = true;
    // Checked last, on the merged settings, so a value from the command line is judged like one
    // from the file.
    return config.Validate();
}

std::unique_ptr<Storage> OpenStorage(const ServerConfig& config)
{
    std::string error;
    auto storage = Storage::Open(config.db, config, error);
    if (!storage)
        std::cerr << error << "\n";
    return storage;
}

// Searches with the normalised address but names it in the error as it was typed.
std::optional<UserRecord> FindAccount(Storage& storage, const std::string& email)
{
    auto user = storage.FindUserByEmail(AccountService::NormaliseEmail(email));
    if (!user)
        std::cerr << "ServerCommands: no account with the address " << email << "\n";
    return user;
}

// A credit amount as the game can take it: decimal digits, 0 to the largest 32-bit integer.
// Anything else is refused with the value named; nothing is ever rounded or clamped.
std::optional<int64_t> CreditAmount(const std::string& option, const std::string& text)
{
    // Ten digits at most keep stoll within 64 bits: 9999999999 still converts and is then refused
    // by the limit, as is 2147483648.
    const bool digits
        = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    const int64_t value = digits ? std::stoll(text) : -1;
    if (!digits || value > Storage::kMaxCreditAmount) {
        std::cerr << "ServerCommands: " << option << " " << text << " is not a whole number from 0 to "
                  << Storage::kMaxCreditAmount << " (the largest amount the game can take at once)\n";
        return std::nullopt;
    }
    return value;
}

// The part below a second is cut off: 1500 becomes 1970-01-01 00:00:01 UTC.
std::string UtcTime(int64_t ms)
{
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

// Writes beside the target and renames, so a program waiting for the file never reads half an
// address. The inner block closes the stream before the rename.
bool WriteReadyFile(const std::string& path, const std::string& address)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << address << "\n";
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// The game's embedded server ends with the game: once the game's process is gone the server
// stops as on SIGTERM. The parent-death signal the game asks for does the same; this covers a
// server started some other way, or a game gone before the signal was set. The watching thread
// is woken and joined when the server ends, so that nothing of it runs while the process exits.
class ParentWatch {
public:
    explicit ParentWatch(int parentPid)
    {
        if (parentPid <= 0 || wake < 0)
            return;
        thread = std::thread([this, parentPid] { Run(parentPid); });
    }
    // The write to the event descriptor ends the poll in Run, so join returns soon. The descriptor
    // is closed after the join, because Run polls it until then.
    ~ParentWatch()
    {
        if (thread.joinable()) {
            const uint64_t one = 1;
            if (write(wake, &one, sizeof one) == sizeof one)
                thread.join();
            else
                thread.detach();
        }
        if (wake >= 0)
            close(wake);
    }
    ParentWatch(const ParentWatch&) = delete;
    ParentWatch& operator=(const ParentWatch&) = delete;

private:
    void Run(int parentPid)
    {
        // The descriptor stands for that one process, so a later process with the same id is not
        // mistaken for it. ESRCH means the parent is already gone; any other error falls back to
        // looking with kill.
        int process = static_cast<int>(syscall(SYS_pidfd_open, parentPid, 0));
        if (process < 0 && errno == ESRCH) {
            kill(getpid(), SIGTERM);
            return;
        }
        for (;;) {
            // Waits for the destructor's wake-up or the parent's end; a process descriptor becomes
            // readable when its process exits.
            pollfd waits[2] = { { wake, POLLIN, 0 }, { process, POLLIN, 0 } };
            // Without process descriptors the parent is looked for twice a second.
            const int ready = poll(waits, process >= 0 ? 2 : 1, process >= 0 ? -1 : 500);
            if (ready < 0 && errno == EINTR)
                continue;
            // The wake-up is tested first, so a server that is already ending gets no further
            // signal from here.
            if (waits[0].revents != 0)
                break;
            // Signal 0 delivers nothing and only checks the id; an error other than ESRCH, such as
            // EPERM, means the process still exists.
            const bool gone
                = process >= 0 ? waits[1].revents != 0 : kill(parentPid, 0) != 0 && errno == ESRCH;
            if (gone) {
                kill(getpid(), SIGTERM);
                break;
            }
        }
        if (process >= 0)
            close(process);
    }

    int wake { eventfd(0, EFD_CLOEXEC) };
    std::thread thread;
};

int Serve(const ServerConfig& config, const std::string& readyFile, const char* argv0, int parentPid = 0)
{
    // Signals go to one waiting thread, never into the middle of a request; the mask is set
    // before any thread starts so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // OpenSSL writes to the socket with write(), so a TLS client that hangs up mid-answer
    // would otherwise end the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    // Started after the mask is set, so its SIGTERM cannot kill the process: sent during startup,
    // it stays pending until the stopper waits for it.
    ParentWatch parent(parentPid);

    // The schema, goods and pages all come before Bind, so no client reaches a server that lacks
    // one of them.
    auto storage = OpenStorage(config);
    if (!storage)
        return 1;
    try {
        storage->Migrate();
    } catch (const std::exception& e) {
        std::cerr << "ServerCommands: migration failed: " << e.what() << "\n";
        return 1;
    }
    const std::string dataDir = config.ResolveDataDir(argv0);
    GoodsCatalog goods;
    if (auto error = goods.LoadFile(dataDir + "/goods.json")) {
        std::cerr << *error << "\n";
        return 1;
    }
    ServerPages pages;
    if (auto error = pages.Load(dataDir)) {
        std::cerr << *error << "\n";
        return 1;
    }
    if (!config.webDir.empty())
        if (auto error = StaticSite::Check(config.webDir)) {
            std::cerr << *error << "\n";
            return 1;
        }
    Metrics metrics;
    // Locals are destroyed in reverse order, so the server goes first, then the service, then the
    // metrics and the storage they were given.
    AccountService service(config, *storage, std::move(goods), std::move(pages), metrics);
    ApiServer server(config, service, metrics);
    if (auto error = server.Bind(config.listen)) {
        std::cerr << *error << "\n";
        return 1;
    }
    // Written only after Bind, as a requested port 0 has become a real port number by then.
    if (!readyFile.empty() && !WriteReadyFile(readyFile, server.BoundAddress())) {
        std::cerr << "ServerCommands: cannot write the ready file " << readyFile << "\n";
        return 1;
    }
    spdlog::info("ServerCommands: listening on {} ({})", server.BoundAddress(),
        config.certFile.empty() ? "plain HTTP" : "TLS");

    // Set before the wake-up below, so the stopper can tell an ended server from a real stop
    // request; it also ends the repeated Stop calls.
    std::atomic<bool> finished { false };
    std::thread stopper([&server, &finished, stopSignals] {
        int signal = 0;
        // Takes a blocked signal off the pending ones, also one that came before this thread
        // started.
        sigwait(&stopSignals, &signal);
        if (finished)
            return;
        spdlog::info("ServerCommands: stopping on signal {}", signal);
        // A signal that lands before the listening loop has started must still end it.
        while (!finished) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool ran = server.Run();
    finished = true;
    // Wakes the waiting thread when the server ended by itself.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses server and finished by reference, so it must be over before they go away.
    stopper.join();
    spdlog::info("ServerCommands: stopped");
    return ran ? 0 : 1;
}

} // namespace

int ServerCommands::Run(int argc, char** argv)
{
    if (!ServerCrypto::Init()) {
        std::cerr << "ServerCommands: libsodium failed to start\n";
        return 1;
    }
    CLI::App app { "runedeep-server: accounts, cloud copies, credits and the web store of Runedeep" };
    app.require_subcommand(1);
    Options o;

    auto* serve = app.add_subcommand("serve", "Run the account server");
    AddCommon(serve, o);
    serve->add_option("--listen", o.listen, "HOST:PORT to listen on (port 0 picks a free one)");
    serve->add_option("--ready-file", o.readyFile, "Once listening, write HOST:PORT to this file");
    serve
        ->add_option("--parent-pid", o.parentPid,
            "Stop when the process with this id ends (the game's embedded server)")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()));
    serve->add_option("--cert", o.cert, "TLS certificate chain (PEM)");
    serve->add_option("--key", o.key, "TLS private key (PEM)");
    serve->add_option("--data", o.dataDir, "Folder with goods.json and server/ pages");
    serve->add_option(
        "--web", o.webDir, "Serve the browser build from this folder (build/web) on the same address");
    serve->add_flag("--allow-plain-http", o.allowPlainHttp, "Serve plain HTTP on a non-loopback address");

    auto* migrate = app.add_subcommand("migrate", "Bring the database schema up to date");
    AddCommon(migrate, o);

    auto* credit = app.add_subcommand("credit", "Add a pending credit to an account, once per source key");
    AddCommon(credit, o);
    credit->add_option("--email", o.email, "Account address")->required();
    credit->add_option("--coin", o.coin, "Gold coins, 0 to 2147483647");
    credit->add_option("--gem", o.gem, "Gems, 0 to 2147483647");
    credit->add_option("--source", o.source, "Unique key of this credit (a ticket or order number)")
        ->required();

    auto* history = app.add_subcommand("history", "List an account's cloud copies, newest first");
    AddCommon(history, o);
    history->add_option("--email", o.email, "Account address")->required();

    auto* restore = app.add_subcommand("restore", "Make an older cloud copy the newest one");
    AddCommon(restore, o);
    restore->add_option("--email", o.email, "Account address")->required();
    restore->add_option("--copy", o.copy, "Copy number as `history` shows it")
        ->required()
        ->check(CLI::PositiveNumber);

    try {
        // CLI11 reports --help through the same exception, with exit code 0; a real parse error
        // becomes 2.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    // The database, its journal and every other file the server makes are its own alone: they
    // hold password hashes and session keys.
    umask(077);
    ServerConfig config;
    if (auto error = BuildConfig(o, config)) {
        std::cerr << *error << "\n";
        return 2;
    }
    if (serve->parsed())
        return Serve(config, o.readyFile, argv[0], o.parentPid);

    std::optional<int64_t> coin;
    std::optional<int64_t> gem;
    // Checked before the database is opened. Both amounts are read before the test, so two bad
    // ones are both reported in one run.
    if (credit->parsed()) {
        coin = CreditAmount("--coin", o.coin);
        gem = CreditAmount("--gem", o.gem);
        if (!coin || !gem)
            return 2;
    }
    auto storage = OpenStorage(config);
    if (!storage)
        return 1;
    try {
        if (migrate->parsed()) {
            // Read before Migrate, since only the difference tells what was applied: from 2 to 4
            // it prints 3 and 4, and with no difference only the last line.
            const int before = storage->SchemaVersion();
            const int after = storage->Migrate();
            for (int v = before + 1; v <= after; ++v)
                std::cout << "applied schema version " << v << "\n";
            std::cout << "schema version " << after << "\n";
            return 0;
        }
        storage->Migrate();
        const auto user = FindAccount(*storage, o.email);
        if (!user)
            return 1;
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                                .count();
        if (credit->parsed()) {
            // CreditAmount lets 0 through because one of the two options may be missing; both at 0
            // would credit nothing.
            if (*coin == 0 && *gem == 0) {
                std::cerr << "ServerCommands: credit needs --coin or --gem above 0\n";
                return 2;
            }
            // The prefix sets these keys apart from a provider's, which begin with its own name,
            // such as "sandbox:". A key used before yields false, which still exits with 0, so the
            // command can be repeated.
            const bool added = storage->AddCredit(user->id, *coin, *gem, "support:" + o.source, now);
            std::cout << (added ? "credited " : "already credited, nothing changed: ") << *coin << " coin, "
                      << *gem << " gem to " << user->email << " (source " << o.source << ")\n";
            return 0;
        }
        const auto copies = storage->Copies(user->id);
        if (history->parsed()) {
            if (copies.empty())
                std::cout << "no cloud copies for " << user->email << "\n";
            for (const auto& c : copies)
                std::cout << c.number << "  " << UtcTime(c.createdAtMs) << "  " << c.config.size()
                          << " bytes\n";
            return 0;
        }
        if (restore->parsed()) {
            // The option check has already refused numbers below 1, so this upper limit is enough
            // to keep the index in range.
            if (o.copy > static_cast<int>(copies.size())) {
                std::cerr << "ServerCommands: " << user->email << " has " << copies.size() << " copies, not "
                          << o.copy << "\n";
                return 1;
            }
            // Copies are numbered from 1, newest first, so copy 3 is index 2. Its content is
            // stored again with the present time.
            storage->StoreCopy(
                user->id, copies[static_cast<std::size_t>(o.copy - 1)].config, now, config.keepCopies);
            std::cout << "copy " << o.copy << " of " << user->email << " is now the newest\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "ServerCommands: " << e.what() << "\n";
        return 1;
    }
    return 2;
}

/*
 * Picks the database by the URL's scheme and builds the storage in layers: a SqlStorage with the
 * fitting dialect and a way to open connections, wrapped in a CachingStorage. The first query runs
 * before the result is handed out, so failures at this stage come back as a null pointer with the
 * reason in error.
 */
#include "Storage.h"

#include "CachingStorage.h"
#include "PostgresConnection.h"
#include "ServerConfig.h"
#include "SqlStorage.h"
#include "SqliteConnection.h"

std::unique_ptr<Storage> Storage::Open(const std::string& url, const ServerConfig& config, std::string& error)
{
    std::unique_ptr<Storage> storage;
    if (url.rfind("sqlite:", 0) == 0) {
        // 7 is the length of "sqlite:", so "sqlite:data/game.db" gives "data/game.db".
        const std::string path = url.substr(7);
        if (path.empty()) {
            error = "Storage: sqlite: needs a file path";
            return nullptr;
        }
        // The lambda captures copies, so it does not depend on config when it opens further
        // connections after Open has returned.
        const std::string synchronous = config.sqliteSynchronous;
        storage = std::make_unique<SqlStorage>(
            SqlDialect::Sqlite(),
            [path, synchronous] { return std::make_unique<SqliteConnection>(path, synchronous); },
            config.dbPoolSize);
    } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        storage = std::make_unique<SqlStorage>(
            SqlDialect::Postgres(), [url] { return std::make_unique<PostgresConnection>(url); },
            config.dbPoolSize);
    } else {
        // Only the scheme is repeated: the rest may carry a password.
        error = "Storage: unknown database kind '" + url.substr(0, url.find(':'))
            + "' (use sqlite:PATH or postgresql://…)";
        return nullptr;
    }
    storage
        = std::make_unique<CachingStorage>(std::move(storage), config.sessionCacheMs, config.noCreditCacheMs);
    try {
        // Opens the first connection, so a wrong path or an unreachable server shows at once.
        storage->SchemaVersion();
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return storage;
}

/*
 * Runs the API server inside the test process, on a loopback port chosen by the system, over a new
 * SQLite file or an emptied PostgreSQL schema. The constructor opens and migrates the storage;
 * Start then builds the service and the listener on top of it, runs the listener on its own thread
 * and returns once a health check succeeds. Post and Get send real HTTP requests and flatten the
 * results into HttpAnswer. Restart replaces the service and listener but keeps the storage, and
 * destruction goes in the opposite order to construction.
 */
#include "TestServer.h"

#include "GoodsCatalog.h"
#include "ServerCrypto.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string PostgresUrl()
{
    const char* url = std::getenv("RUNEDEEP_TEST_POSTGRES_URL");
    return url ? url : "";
}

// Every test starts on an empty schema of the one test server that the wrapper script runs.
void ResetPostgres(const std::string& url)
{
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("TestServer: cannot reach the test PostgreSQL: " + why);
    }
    // Dropping a schema with CASCADE sends notices about the dropped objects, which libpq would
    // print to stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // PostgreSQL runs both statements of one PQexec call as a single transaction, so a failure
    // leaves the old schema in place. The result is that of the last command run.
    PGresult* r = PQexec(conn, "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("TestServer: cannot reset the test schema");
}

} // namespace

ServerConfig TestServer::CheapConfig()
{
    ServerConfig c;
    c.argonOpsLimit = 1;
    c.argonMemLimitKiB = 8;
    c.threads = 8;
    c.dbPoolSize = 8;
    c.sqliteSynchronous = "NORMAL";
    c.trustForwardedFor = true;
    c.sandboxPayments = true;
    // The suite reads the counters on the listener it talks to.
    c.metricsEnabled = true;
    return c;
}

std::vector<std::string> TestServer::Backends()
{
    std::vector<std::string> b { "sqlite" };
    // Without a URL in the environment the suite runs on SQLite alone.
    if (!PostgresUrl().empty())
        b.push_back("postgres");
    return b;
}

std::string TestServer::DataDir()
{
    const char* source = std::getenv("RUNEDEEP_SOURCE_DIR");
    // Falls back to the working directory, so without the variable the tests must be started from
    // the source root.
    return std::string(source ? source : ".") + "/data";
}

TestServer::TestServer(const std::string& b, ServerConfig c)
    : backend(b)
    , config(std::move(c))
{
    ServerCrypto::Init();
    // Request lines of hundreds of calls would bury a failure's own message.
    spdlog::set_level(spdlog::level::warn);
    // Any name other than "postgres" selects SQLite. tempDir stays empty for PostgreSQL, which is
    // how the destructor knows that it has no directory to delete.
    if (backend == "postgres") {
        ResetPostgres(PostgresUrl());
        config.db = PostgresUrl();
    } else {
        tempDir = (std::filesystem::temp_directory_path()
            / ("runedeep-server-test-" + ServerCrypto::RandomHex(8)))
                      .string();
        std::filesystem::create_directories(tempDir);
        config.db = "sqlite:" + tempDir + "/server.db";
    }
    std::string error;
    storage = Storage::Open(config.db, config, error);
    if (!storage)
        throw std::runtime_error(error);
    storage->Migrate();
    Start();
}

TestServer::~TestServer()
{
    // Joins the listener thread first, so no request is still running when the service and then
    // the storage go away.
    Stop();
    service.reset();
    storage.reset();
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
}

void TestServer::Start()
{
    GoodsCatalog goods;
    if (auto error = goods.LoadFile(DataDir() + "/goods.json"))
        throw std::runtime_error(*error);
    ServerPages pages;
    if (auto error = pages.Load(DataDir()))
        throw std::runtime_error(*error);
    // The service asks this lambda for the time, so a test moves its clock by changing now. The
    // lambda holds this, which ties the service to the object's address.
    service = std::make_unique<AccountService>(
        config, *storage, std::move(goods), std::move(pages), metrics, [this] { return now.load(); });
    server = std::make_unique<ApiServer>(config, *service, metrics);
    if (auto error = server->Bind("127.0.0.1:0"))
        throw std::runtime_error(*error);
    thread = std::thread([this] { server->Run(); });
    // Run() may not have entered its loop yet; a first request waits for it.
    for (int i = 0; i < 200; ++i) {
        httplib::Client probe("127.0.0.1", server->Port());
        if (auto r = probe.Get("/healthcheck"); r && r->status == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("TestServer: the server did not start");
}

void TestServer::Stop()
{
    if (server)
        server->Stop();
    // The thread is inside server->Run(), so it has to end before the server is destroyed. Both
    // checks let Stop be called again after it has finished.
    if (thread.joinable())
        thread.join();
    server.reset();
}

void TestServer::Restart(ServerConfig c)
{
    Stop();
    // The storage stays open across a restart, so the new config must keep naming the same
    // database, whatever the caller put there.
    const std::string db = config.db;
    config = std::move(c);
    config.db = db;
    Start();
}

namespace {

HttpAnswer ToAnswer(const httplib::Result& r)
{
    HttpAnswer a;
    // Without a response the answer keeps its default values.
    if (!r)
        return a;
    a.status = r->status;
    a.body = r->body;
    a.location = r->get_header_value("Location");
    a.referrerPolicy = r->get_header_value("Referrer-Policy");
    // With exceptions turned off, a body that is not JSON, such as an HTML page, gives a discarded
    // value instead of ending the test.
    a.json = nlohmann::json::parse(r->body, nullptr, false);
    return a;
}

} // namespace

HttpAnswer TestServer::Post(const std::string& path, const Fields& fields, const std::string& forwardedFor)
{
    // A new client for each call reads the current port, which may change with Restart.
    httplib::Client client("127.0.0.1", server->Port());
    httplib::Params params;
    for (const auto& [k, v] : fields)
        params.emplace(k, v);
    httplib::Headers headers;
    if (!forwardedFor.empty())
        headers.emplace("X-Forwarded-For", forwardedFor);
    return ToAnswer(client.Post(path.c_str(), headers, params));
}

HttpAnswer TestServer::Get(const std::string& target)
{
    httplib::Client client("127.0.0.1", server->Port());
    return ToAnswer(client.Get(target.c_str()));
}

std::pair<std::string, std::string> TestServer::Register(const std::string& email, const std::string& passwd)
{
    const HttpAnswer a = Post("/api/register", { { "email", email }, { "passwd", passwd } });
    if (a.status != 200)
        throw std::runtime_error("TestServer: registering " + email + " failed: " + a.body);
    return { std::to_string(a.json["userid"].get<int64_t>()), a.json["token"].get<std::string>() };
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void TestServer::WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid for one hour from now.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, which together with signing by its own key makes it self-signed. The
    // signature covers the fields, so they are all set before it.
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* f = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyPath.c_str(), "w");
    // No cipher is passed, so the key is written unencrypted and can be loaded without a
    // passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

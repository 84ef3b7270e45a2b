/*
 * Runs HTTP requests on one curl multi handle without blocking. Send builds an easy handle and
 * stores it with its Transfer in a map keyed by that handle; Poll drives the transfers and gathers
 * the ended ones; Finish takes each out of the map, fills in the WebRequest and calls back. A
 * transfer that fails to start carries its error text to the next Poll and takes the same way out.
 */
#include "platform/CurlHttpClient.h"

#include "platform/Log.h"
#include "platform/Settings.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Millis(float seconds)
{
    // Zero would mean "no limit" to curl; a request always has one.
    return std::max(1L, static_cast<long>(seconds * 1000.0f));
}

// The address without its query, for log lines: queries may carry tokens.
std::string WithoutQuery(const std::string& url)
{
    // Without a '?', find returns npos and min falls back to the full length; the second substr
    // caps the result at 200 characters.
    return url.substr(0, std::min(url.find('?'), url.size())).substr(0, 200);
}

}

// What one request needs until it ends. Curl holds raw pointers to this struct, its error buffer
// and its post body, so it lives on the heap and must not be freed before its easy handle is
// cleaned up.
struct CurlHttpClient::Transfer {
    std::shared_ptr<WebRequest> request;
    Callback callback;
    std::string postBody;
    char errorText[CURL_ERROR_SIZE] {};
    bool tooLarge { false };
    // Transfers that could not even start finish at the next Poll, like every other.
    std::string startError;

    // Curl calls this for each piece of the body during curl_multi_perform. Returning fewer bytes
    // than offered makes curl abort the transfer; with 8388600 bytes stored, a piece of 8 still
    // fits the limit of 8388608 and one of 9 does not.
    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->request->body.size() + n > MaxBodyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->request->body.append(data, n);
        return n;
    }
};

CurlHttpClient::CurlHttpClient(std::string caFile)
    : extraCaFile(std::move(caFile))
{
    GlobalInit();
    if (extraCaFile.empty())
        extraCaFile = Settings::Current().caFile;
    multi = curl_multi_init();
    if (!multi)
        Log::Error("CurlHttpClient: curl_multi_init failed; every request will fail");
}

CurlHttpClient::~CurlHttpClient()
{
    for (auto& [easy, transfer] : transfers) {
        // A transfer with a start error was never added to the multi handle, so there is nothing
        // to remove. The others must leave it before their easy handle is cleaned up, and the
        // multi handle goes last.
        if (multi && transfer->startError.empty())
            curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
    transfers.clear();
    if (multi)
        curl_multi_cleanup(static_cast<CURLM*>(multi));
}

std::shared_ptr<WebRequest> CurlHttpClient::Send(HttpRequest request, Callback onDone)
{
    auto op = std::make_shared<WebRequest>();
    op->request = std::move(request);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = op;
    transfer->callback = std::move(onDone);

    CURL* easy = curl_easy_init();
    // On this path the callback runs inside Send, before the caller has the returned request.
    if (!easy || !multi) {
        // Nothing to attach the failure to: complete it right away, still from the caller's frame.
        if (easy)
            curl_easy_cleanup(easy);
        op->error = "CurlHttpClient: cannot create a transfer";
        op->isDone = true;
        if (transfer->callback)
            transfer->callback(*op);
        return op;
    }
    // The parameter was moved into op, so the options are read from there.
    const HttpRequest& r = op->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would act on the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(r.timeout));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!extraCaFile.empty()) {
        // CAINFO replaces the default bundle; the system folder keeps the public authorities.
        curl_easy_setopt(easy, CURLOPT_CAINFO, extraCaFile.c_str());
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        curl_easy_setopt(easy, CURLOPT_CAPATH, info && info->capath ? info->capath : "/etc/ssl/certs");
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Runedeep");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    // The comparison is case-sensitive: "post" ends up as an unsupported method.
    if (r.method == "POST") {
        transfer->postBody = EncodeForm(r.form);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->postBody.size()));
        // Curl does not copy this buffer, which is why the encoded form is kept in the Transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postBody.c_str());
    } else if (r.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        transfer->startError = "CurlHttpClient: unsupported method '" + r.method.substr(0, 16) + "'";
    }
    if (transfer->startError.empty()) {
        CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi), easy);
        if (added != CURLM_OK)
            transfer->startError = std::string("CurlHttpClient: ") + curl_multi_strerror(added);
    }
    transfers.emplace(easy, std::move(transfer));
    return op;
}

void CurlHttpClient::Poll()
{
    if (transfers.empty())
        return;
    std::vector<void*> unstarted;
    for (auto& [easy, transfer] : transfers)
        if (!transfer->startError.empty())
            unstarted.push_back(easy);
    // Finish erases from the map, so the handles are collected before it runs. The -1 is never
    // read, because Finish looks at the start error first.
    for (void* easy : unstarted)
        Finish(easy, -1);
    if (transfers.empty())
        return;

    int running = 0;
    CURLMcode rc = curl_multi_perform(static_cast<CURLM*>(multi), &running);
    if (rc != CURLM_OK)
        Log::Error("CurlHttpClient: curl_multi_perform: {}", curl_multi_strerror(rc));
    // Collected first: a callback may send a new request, which changes the map.
    std::vector<std::pair<void*, int>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi), &left)) {
        if (msg->msg == CURLMSG_DONE)
            done.emplace_back(msg->easy_handle, static_cast<int>(msg->data.result));
    }
    for (auto& [easy, result] : done)
        Finish(easy, result);
}

void CurlHttpClient::Finish(void* handle, int result)
{
    auto found = transfers.find(handle);
    if (found == transfers.end())
        return;
    // Taking the transfer out of the map before the callback means InFlight no longer counts it,
    // and the callback can call Send freely.
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers.erase(found);
    CURL* easy = static_cast<CURL*>(handle);
    WebRequest& op = *transfer->request;
    if (!transfer->startError.empty()) {
        op.error = transfer->startError;
    } else {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // An HTTP error status is not a failed transfer: a 404 that arrives whole leaves error
        // empty and keeps its body, so callers must check status as well.
        op.status = status;
        const auto code = static_cast<CURLcode>(result);
        // Checked before the curl code, since the aborted write would otherwise be reported as a
        // general write error.
        if (transfer->tooLarge) {
            op.error = "the answer is larger than " + std::to_string(MaxBodyBytes) + " bytes";
        } else if (code != CURLE_OK) {
            // Curl's buffer has the more detailed message but may be left empty; the code's
            // standard text then stands in.
            op.error = transfer->errorText[0] ? std::string(transfer->errorText) : curl_easy_strerror(code);
        }
        if (!op.error.empty()) {
            op.body.clear();
            Log::Warn("CurlHttpClient: {} {} failed: {}", op.request.method, WithoutQuery(op.request.url), op.error);
        }
    }
    curl_easy_cleanup(easy);
    // Set once status, body and error are final, and before the callback, which therefore sees a
    // completed request.
    op.isDone = true;
    if (transfer->callback)
        transfer->callback(op);
}

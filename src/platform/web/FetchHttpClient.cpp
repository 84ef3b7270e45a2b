/*
 * Turns each Send into an entry in requests and completes it in a later Poll. A refused request
 * takes the same path with id 0, so callers get its error through the callback as well, and never
 * from inside Send. Poll moves finished entries out of the list, and Finish fills in the shared
 * WebRequest and calls back.
 */
#include "platform/web/FetchHttpClient.h"

#include "platform/Log.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebJs.h"

#include <algorithm>

FetchHttpClient::FetchHttpClient()
    : origin(WebJs::Text([](char* buf, int size) { return runedeep_web_origin(buf, size); }))
{
}

FetchHttpClient::~FetchHttpClient()
{
    // Requests still running are released without their callbacks being run; an id of 0 has
    // nothing to release.
    for (auto& p : requests)
        if (p.id)
            runedeep_fetch_release(p.id);
}

std::shared_ptr<WebRequest> FetchHttpClient::Send(HttpRequest request, Callback onDone)
{
    auto op = std::make_shared<WebRequest>();
    op->request = std::move(request);
    Pending pending { 0, op, std::move(onDone), {} };
    const HttpRequest& r = op->request;
    std::string why;
    if (r.method != "GET" && r.method != "POST") {
        pending.refused = "unsupported method '" + r.method.substr(0, 16) + "'";
    } else if (!WebAddress::IsAllowedRequest(r.url, origin, why)) {
        pending.refused = "the address is refused: " + why;
    } else {
        const std::string body = r.method == "POST" ? EncodeForm(r.form) : std::string();
        // The timeout goes over in whole milliseconds and is at least 1, so 0.0004 seconds becomes
        // 1 and not 0.
        const int timeoutMs = std::max(1, static_cast<int>(r.timeout * 1000.0f));
        pending.id = runedeep_fetch_start(r.method.c_str(), r.url.c_str(), body.data(),
            static_cast<int>(body.size()), timeoutMs, static_cast<int>(MaxBodyBytes));
    }
    requests.push_back(std::move(pending));
    return op;
}

void FetchHttpClient::Poll()
{
    // Collected first: a callback may send a new request, which changes the list.
    std::vector<Pending> done;
    for (auto it = requests.begin(); it != requests.end();) {
        if (it->id == 0 || runedeep_fetch_state(it->id) != 0) {
            done.push_back(std::move(*it));
            it = requests.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : done)
        Finish(p);
}

void FetchHttpClient::Finish(Pending& p)
{
    WebRequest& op = *p.request;
    if (p.id == 0) {
        op.error = p.refused;
    } else {
        // The status is stored even when an error follows; the body is copied only when there is
        // none.
        op.status = runedeep_fetch_status(p.id);
        op.error
            = WebJs::Text([id = p.id](char* buf, int size) { return runedeep_fetch_error(id, buf, size); });
        if (op.error.empty()) {
            op.body.resize(static_cast<size_t>(runedeep_fetch_body_size(p.id)));
            if (!op.body.empty())
                runedeep_fetch_copy_body(p.id, op.body.data());
        }
        // The id is given up only after status, error and body have been copied out, since those
        // calls need it.
        runedeep_fetch_release(p.id);
    }
    if (!op.error.empty()) {
        op.body.clear();
        Log::Warn("FetchHttpClient: {} {} failed: {}", op.request.method, WebAddress::ForLog(op.request.url),
            op.error);
    }
    // Set before the callback, so that the callback sees a finished request.
    op.isDone = true;
    if (p.callback)
        p.callback(op);
}

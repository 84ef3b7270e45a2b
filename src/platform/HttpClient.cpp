/*
 * Encodes form fields for URLs and runs the in-memory client. Send queues a request and returns
 * its WebRequest at once; Poll later fills that same object from the handler and then calls the
 * callback.
 */
#include "platform/HttpClient.h"

#include <cstdio>

std::string HttpClient::Escape(const std::string& value)
{
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // Room for a percent sign, two hex digits and the terminator: a space, byte 32,
            // becomes %20.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string HttpClient::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty())
            out.push_back('&');
        out += Escape(k);
        out.push_back('=');
        out += Escape(v);
    }
    return out;
}

std::shared_ptr<WebRequest> MemoryHttpClient::Send(HttpRequest request, Callback onDone)
{
    auto op = std::make_shared<WebRequest>();
    op->request = request;
    sent.push_back(std::move(request));
    pending.push_back({ op, std::move(onDone) });
    return op;
}

void MemoryHttpClient::Poll()
{
    if (hold)
        return;
    // The queue is emptied first, so a callback may call Send while the batch is walked; its
    // request waits for the next Poll.
    auto batch = std::move(pending);
    pending.clear();
    for (auto& p : batch) {
        Answer a = handler ? handler(p.request->request) : Answer { 0, "", "no handler" };
        p.request->status = a.status;
        p.request->body = a.body;
        p.request->error = a.error;
        p.request->isDone = true;
        if (p.callback)
            p.callback(*p.request);
    }
}

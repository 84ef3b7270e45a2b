/*
 * Declares the C functions through which the browser services reach JavaScript, and the helper
 * that fetches text from them. Texts come back in two calls, one for the length and one for the
 * copy, as Text does it.
 */
#pragma once

// The functions of WebPlatform.js, for the browser services only.

#include <string>

extern "C" {
int runedeep_web_origin(char* buf, int size);

// Returns the id that the other fetch functions take; FetchHttpClient uses 0 for a request that
// was never started.
int runedeep_fetch_start(
    const char* method, const char* url, const char* body, int bodyLen, int timeoutMs, int maxBytes);
// 0 while the request runs; any other value lets Poll finish it.
int runedeep_fetch_state(int id);
int runedeep_fetch_status(int id);
int runedeep_fetch_body_size(int id);
// Takes no size, so buf must hold as many bytes as runedeep_fetch_body_size returns.
void runedeep_fetch_copy_body(int id, char* buf);
int runedeep_fetch_error(int id, char* buf, int size);
void runedeep_fetch_release(int id);

void runedeep_persist_mount(const char* path);
int runedeep_persist_state();
int runedeep_persist_error(char* buf, int size);
void runedeep_persist_flush();
int runedeep_persist_busy();
int runedeep_persist_flushes();
int runedeep_journal_add(const char* store, int op, const char* key, const char* value, int valueLen);
int runedeep_journal_load(const char* store);
int runedeep_journal_entry(int index, int part, char* buf, int size);

void runedeep_credentials_open(const char* name);
int runedeep_credentials_state();
int runedeep_credentials_error(char* buf, int size);
int runedeep_credentials_lookup(const char* account, char* buf, int size);
int runedeep_credentials_store(const char* account, const char* secret, int secretLen);
void runedeep_credentials_remove(const char* account);

int runedeep_open_tab(const char* url);
}

namespace WebJs {
// A text from a JS function that copies into (buf, size) and returns the full length in bytes.
template <typename Fn> std::string Text(Fn&& copy)
{
    int length = copy(nullptr, 0);
    if (length <= 0)
        return {};
    // A text of 5 bytes gets 6, with room for a terminating zero that resize cuts off.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    copy(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}
}

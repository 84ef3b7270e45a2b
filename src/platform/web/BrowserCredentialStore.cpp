/*
 * Passes the calls on to the JavaScript functions, which hold the secrets and the state; the class
 * has no fields of its own. Available follows state(), so it is true only in Ready.
 */
#include "platform/web/BrowserCredentialStore.h"

#include "platform/web/WebJs.h"

void BrowserCredentialStore::Open(const std::string& databaseName)
{
    runedeep_credentials_open(databaseName.c_str());
}

BrowserCredentialStore::State BrowserCredentialStore::state()
{
    switch (runedeep_credentials_state()) {
    case 1:
        return State::Ready;
    case 2:
        return State::Failed;
    case 3:
        return State::Opening;
    default:
        return State::Closed;
    }
}

std::string BrowserCredentialStore::Error()
{
    return WebJs::Text([](char* buf, int size) { return runedeep_credentials_error(buf, size); });
}

bool BrowserCredentialStore::Available()
{
    return state() == State::Ready;
}

bool BrowserCredentialStore::Store(const std::string& account, const std::string& secret)
{
    return runedeep_credentials_store(account.c_str(), secret.data(), static_cast<int>(secret.size())) != 0;
}

std::optional<std::string> BrowserCredentialStore::Lookup(const std::string& account)
{
    // A call without a buffer asks for the length alone. A negative length means no entry, while 0
    // still returns an empty string; WebJs::Text would merge the two cases.
    const int length = runedeep_credentials_lookup(account.c_str(), nullptr, 0);
    if (length < 0)
        return std::nullopt;
    // The extra byte leaves room for a terminating zero: a secret of 8 bytes gets a buffer of 9,
    // cut back to 8 below.
    std::string secret(static_cast<size_t>(length) + 1, '\0');
    runedeep_credentials_lookup(account.c_str(), secret.data(), static_cast<int>(secret.size()));
    secret.resize(static_cast<size_t>(length));
    return secret;
}

void BrowserCredentialStore::Remove(const std::string& account)
{
    runedeep_credentials_remove(account.c_str());
}

/*
 * Keeps passwords through libsecret's blocking calls, each filed under a fixed schema and found by
 * its account attribute. Store, Lookup and Remove first ask Available, which checks once that the
 * service answers and that the default keyring is open, then remembers the result. Failures are
 * logged with the account name and the library's message and are otherwise reported only through
 * the return value, so Remove tells its caller nothing.
 */
#include "platform/SecretCredentialStore.h"

#include "platform/Log.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema* Schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = SecretCredentialStore::SchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        // The entry with a null name ends the attribute list.
        s.attributes[1] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
        return s;
    }();
    return &schema;
}

// The error's text, and frees it. Never carries the secret: libsecret does not echo values.
std::string Consume(GError*& error)
{
    // The message is copied before the error that owns it is freed. A null error gives the
    // fallback text.
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Whether the default keyring exists and is open. Storing into a locked (or missing) keyring
// makes the service ask the desktop for its password, and with no prompt to show that call
// never returns; such a keyring is treated as absent.
bool DefaultKeyringOpen()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return false;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
        SECRET_COLLECTION_NONE, nullptr, &error);
    // The service reference is dropped here because both outcomes below are finished with it.
    g_object_unref(service);
    if (!collection) {
        // A missing collection can come back without an error set; g_clear_error accepts that.
        g_clear_error(&error);
        return false;
    }
    bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return open;
}

}

bool SecretCredentialStore::Available()
{
    // A negative answer is remembered too, so the service is asked and the warning logged only
    // once per store object.
    if (available)
        return *available;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        Log::Warn("SecretCredentialStore: no Secret Service answers ({}); passwords are not kept", Consume(error));
        available = false;
        return false;
    }
    g_object_unref(service);
    if (!DefaultKeyringOpen()) {
        Log::Warn("SecretCredentialStore: the default keyring is locked or missing; passwords are not kept");
        available = false;
        return false;
    }
    available = true;
    return true;
}

bool SecretCredentialStore::Store(const std::string& account, const std::string& secret)
{
    if (!Available())
        return false;
    GError* error = nullptr;
    const std::string label = "Runedeep account password (" + account + ")";
    // The attributes are name and value pairs closed by a null pointer; the null before the error
    // argument means that the call cannot be cancelled.
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
        nullptr, &error, "account", account.c_str(), nullptr);
    if (!ok) {
        Log::Warn("SecretCredentialStore: cannot store the password of '{}': {}", account, Consume(error));
        return false;
    }
    return true;
}

std::optional<std::string> SecretCredentialStore::Lookup(const std::string& account)
{
    if (!Available())
        return std::nullopt;
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    // A null result means either a failure or no such entry, so the error has to be tested first
    // to tell them apart.
    if (error) {
        Log::Warn("SecretCredentialStore: cannot read the password of '{}': {}", account, Consume(error));
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    std::string secret = found;
    // Memory from libsecret must go back through its own free function, after the text has been
    // copied out.
    secret_password_free(found);
    return secret;
}

void SecretCredentialStore::Remove(const std::string& account)
{
    if (!Available())
        return;
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    // Tests the error and not the return value, which is also false when there was no entry to
    // remove.
    if (error)
        Log::Warn("SecretCredentialStore: cannot remove the password of '{}': {}", account, Consume(error));
}

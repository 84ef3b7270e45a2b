#pragma once

#include <string>

// The address rules of the browser build, kept free of the browser so that they are tested on
// the desktop too.
class WebAddress {
public:
    // "https://host:port" of an absolute http(s) address, lower-cased, without a default port
    // (":443" for https, ":80" for http); empty when the address is not one, or when it carries
    // user information, which a request of the game never needs and which hides the real host
    // ("https://game.example@evil.example/").
    static std::string OriginOf(const std::string& url);

    // Whether the game may send a request to this address from a page of `pageOrigin`: any
    // HTTPS address, or an address of the page's own origin (a path like "/api/login", or an
    // absolute address whose origin is the page's). Plain HTTP elsewhere would carry the
    // password and token unprotected. `why` says what is wrong when it is refused.
    static bool IsAllowedRequest(const std::string& url, const std::string& pageOrigin, std::string& why);

    // Whether a page may open this address in a new tab: only web addresses (http or https),
    // never "javascript:", "data:" or "file:" ones, which would run code in the game's page or
    // show local files.
    static bool IsWebAddress(const std::string& url);

    // The address for a log line: no query (it may carry a token) and at most 200 characters.
    static std::string ForLog(const std::string& url);
};

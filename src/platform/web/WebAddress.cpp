/*
 * Reduces an address to an origin in one fixed spelling and bases the decisions on it. OriginOf
 * does the parsing, and where IsAllowedRequest and IsWebAddress use it, an empty result means
 * refusal.
 */
#include "platform/web/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values, which a plain char can hold, so the bytes are
    // taken as unsigned.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}
}

std::string WebAddress::OriginOf(const std::string& url)
{
    const std::string lower = Lower(url);
    std::string scheme;
    if (StartsWith(lower, "https://"))
        scheme = "https";
    else if (StartsWith(lower, "http://"))
        scheme = "http";
    else
        return {};
    const size_t start = scheme.size() + 3;
    // Browsers read a backslash in a web address as a slash, so it ends the host here too.
    const size_t end = std::min(lower.find_first_of("/\\?#", start), lower.size());
    std::string authority = lower.substr(start, end - start);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return {};
    // The port is what follows the last colon outside an IPv6 bracket.
    const size_t close = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // In "[::1]:8080" the last colon comes after the bracket and starts the port; in "[::1]" it
    // lies inside and belongs to the host.
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        const std::string port = authority.substr(colon + 1);
        if (port.find_first_not_of("0123456789") != std::string::npos)
            return {};
        if (port.empty() || (scheme == "https" && port == "443") || (scheme == "http" && port == "80"))
            authority.erase(colon);
    }
    if (authority.empty() || authority.front() == ':')
        return {};
    return scheme + "://" + authority;
}

bool WebAddress::IsAllowedRequest(const std::string& url, const std::string& pageOrigin, std::string& why)
{
    if (url.empty()) {
        why = "the address is empty";
        return false;
    }
    // A path of this page's origin. "//host/..." would name another host with the page's scheme.
    if (url.front() == '/') {
        if (url.size() > 1 && (url[1] == '/' || url[1] == '\\')) {
            why = "an address starting with // names another host";
            return false;
        }
        return true;
    }
    const std::string origin = OriginOf(url);
    if (origin.empty()) {
        why = "it is not an http or https address with a plain host";
        return false;
    }
    if (StartsWith(origin, "https://"))
        return true;
    // The page's origin goes through OriginOf as well, so letter case or a written default port
    // does not make equal origins differ.
    if (!pageOrigin.empty() && origin == OriginOf(pageOrigin))
        return true;
    why = "plain HTTP is only allowed to the page's own origin";
    return false;
}

bool WebAddress::IsWebAddress(const std::string& url)
{
    return !OriginOf(url).empty();
}

std::string WebAddress::ForLog(const std::string& url)
{
    // Without a query, find returns npos, which min turns into the full length.
    return url.substr(0, std::min(url.find('?'), url.size())).substr(0, 200);
}

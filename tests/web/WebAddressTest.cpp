#include "platform/web/WebAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WebAddress, OriginOfNormalisesAndRefusesHiddenHosts)
{
    struct Case {
        std::string url;
        std::string origin;
    };
    const std::vector<Case> cases = {
        { "https://Game.Example/api/login?x=1", "https://game.example" },
        { "https://game.example:443/", "https://game.example" },
        { "https://game.example:8443", "https://game.example:8443" },
        { "http://127.0.0.1:80/x", "http://127.0.0.1" },
        { "http://127.0.0.1:8080#frag", "http://127.0.0.1:8080" },
        { "http://[::1]:8080/api", "http://[::1]:8080" },
        { "http://127.0.0.1:8080\\x", "http://127.0.0.1:8080" },
        { "https://game.example@evil.example/", "" },
        { "https://game.example:8443x/", "" },
        { "https://", "" },
        { "https://:443/", "" },
        { "ftp://game.example/", "" },
        { "javascript:alert(1)", "" },
        { "/api/login", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebAddress::OriginOf(c.url), c.origin) << c.url;
}

TEST(WebAddress, RequestsGoOverHttpsOrToThePagesOrigin)
{
    struct Case {
        std::string url;
        std::string page;
        bool allowed;
    };
    const std::vector<Case> cases = {
        { "https://api.example/api/login", "http://127.0.0.1:8080", true },
        { "/api/login", "https://game.example", true },
        { "/api/login", "", true },
        { "http://127.0.0.1:8080/api/login", "http://127.0.0.1:8080", true },
        { "HTTP://127.0.0.1:8080/api", "http://127.0.0.1:8080/", true },
        { "http://localhost/api", "http://localhost:80", true },
        { "http://127.0.0.1:9090/api", "http://127.0.0.1:8080", false },
        { "http://game.example/api", "https://game.example", false },
        { "http://game.example/api", "", false },
        { "//evil.example/api", "https://game.example", false },
        { "/\\evil.example/api", "https://game.example", false },
        { "http://127.0.0.1:8080@evil.example/", "http://127.0.0.1:8080", false },
        { "file:///etc/passwd", "https://game.example", false },
        { "api/login", "https://game.example", false },
        { "", "https://game.example", false },
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(WebAddress::IsAllowedRequest(c.url, c.page, why), c.allowed) << c.url << " from " << c.page;
        EXPECT_EQ(why.empty(), c.allowed) << c.url;
    }
}

TEST(WebAddress, OnlyWebAddressesOpenInATab)
{
    EXPECT_TRUE(WebAddress::IsWebAddress("https://game.example/terms"));
    EXPECT_TRUE(WebAddress::IsWebAddress("http://127.0.0.1:8080/pay?ticket=1"));
    for (const char* url : { "javascript:alert(1)", "data:text/html,hi", "file:///etc/passwd", "/terms", "" })
        EXPECT_FALSE(WebAddress::IsWebAddress(url)) << url;
}

TEST(WebAddress, LogFormDropsTheQueryAndIsShort)
{
    EXPECT_EQ(
        WebAddress::ForLog("https://game.example/api/getcoin?token=abc"), "https://game.example/api/getcoin");
    EXPECT_EQ(WebAddress::ForLog("https://game.example/" + std::string(500, 'a')).size(), 200u);
}

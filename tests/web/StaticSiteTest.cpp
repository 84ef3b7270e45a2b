// The browser build's files as runedeep-server hands them out: only the site's kinds of file,
// only from inside its folder, hashed names kept for good, compressed forms when the browser
// takes them and they are not older than the file.
#include "StaticSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path() / ("runedeep-site-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "site" / "sub");
        Write("site/index.html", "<p>page</p>");
        Write("site/runedeep.0123456789abcdef.wasm", "wasm");
        Write("site/runedeep.0123456789abcdef.wasm.gz", "gz");
        Write("site/runedeep.0123456789abcdef.wasm.br", "br");
        Write("site/sub/style.css", "p {}");
        Write("site/.hidden.js", "secret");
        Write("site/CMakeCache.txt", "build tree");
        Write("outside.js", "outside");
        fs::create_symlink(base / "outside.js", base / "site" / "link.js");
    }
    void TearDown() override { fs::remove_all(base); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(base / name) << text; }
    ApiResponse Get(const std::string& path, const std::string& accept = "")
    {
        StaticSite site((base / "site").string());
        return site.Answer({ "GET", path, accept, "" });
    }
    static std::string Header(const ApiResponse& r, const std::string& name)
    {
        for (const auto& [k, v] : r.headers)
            if (k == name)
                return v;
        return "";
    }
    fs::path base;
};

TEST_F(StaticSiteTest, ServesOnlyTheSitesFilesFromInsideItsFolder)
{
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        { "/", 200, "<p>page</p>" },
        { "/index.html", 200, "<p>page</p>" },
        { "/sub/style.css", 200, "p {}" },
        { "/../outside.js", 404, nullptr },
        { "/sub/../index.html", 404, nullptr },
        { "/.hidden.js", 404, nullptr },
        { "/sub\\style.css", 404, nullptr },
        { "/link.js", 404, nullptr }, // a symbolic link out of the folder
        { "/CMakeCache.txt", 404, nullptr }, // not a kind of file the site has
        { "/missing.js", 404, nullptr },
        { "/sub/", 404, nullptr },
        { "//index.html", 404, nullptr },
        { "relative.html", 400, nullptr },
    };
    for (const Case& c : cases) {
        const ApiResponse r = Get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.body)
            EXPECT_EQ(r.body, c.body) << c.path;
        else
            EXPECT_EQ(r.body.find("outside"), std::string::npos) << c.path;
    }
    const ApiResponse page = Get("/");
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(Header(page, "Cache-Control"), "no-cache") << "the page is asked for again each time";
    EXPECT_NE(Header(page, "Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
}

TEST_F(StaticSiteTest, HashedFilesAreKeptForGoodAndSentInTheEncodingTheBrowserTakes)
{
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    };
    const Case cases[] = {
        { "gzip, deflate, br", "br", "br" },
        { "gzip", "gz", "gzip" },
        { "br;q=0, gzip;q=0.5", "gz", "gzip" },
        { "*", "br", "br" },
        { "", "wasm", "" },
        { "identity", "wasm", "" },
    };
    for (const Case& c : cases) {
        const ApiResponse r = Get("/runedeep.0123456789abcdef.wasm", c.accept);
        EXPECT_EQ(r.status, 200) << c.accept;
        EXPECT_EQ(r.body, c.body) << c.accept;
        EXPECT_EQ(Header(r, "Content-Encoding"), c.encoding) << c.accept;
        EXPECT_EQ(r.contentType, "application/wasm");
        EXPECT_EQ(Header(r, "Cache-Control"), "public, max-age=31536000, immutable");
        EXPECT_EQ(Header(r, "Vary"), "Accept-Encoding");
    }
    // A compressed form older than its file is left from an earlier build: the file goes as it is.
    const fs::path wasm = base / "site" / "runedeep.0123456789abcdef.wasm";
    fs::last_write_time(wasm, fs::last_write_time(wasm.string() + ".br") + std::chrono::hours(1));
    fs::last_write_time(wasm.string() + ".gz", fs::last_write_time(wasm) - std::chrono::hours(1));
    EXPECT_EQ(Get("/runedeep.0123456789abcdef.wasm", "br, gzip").body, "wasm");
}

TEST_F(StaticSiteTest, AnUnchangedFileIsAnsweredWithoutItsBody)
{
    StaticSite site((base / "site").string());
    const ApiResponse first = site.Answer({ "GET", "/index.html", "", "" });
    const std::string etag = Header(first, "ETag");
    ASSERT_FALSE(etag.empty());
    const ApiResponse again = site.Answer({ "GET", "/index.html", "", "W/" + etag });
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    Write("site/index.html", "<p>new page</p>");
    EXPECT_EQ(site.Answer({ "GET", "/index.html", "", etag }).body, "<p>new page</p>")
        << "a changed file is read again";
}

TEST(StaticSiteRoutes, TheApiAndTheServersOwnPagesAreNotTheSites)
{
    EXPECT_TRUE(StaticSite::Serves("GET", "/"));
    EXPECT_TRUE(StaticSite::Serves("HEAD", "/runedeep.0123456789abcdef.js"));
    EXPECT_FALSE(StaticSite::Serves("POST", "/index.html"));
    EXPECT_FALSE(StaticSite::Serves("GET", "/api/listcoin"));
    EXPECT_FALSE(StaticSite::Serves("GET", "/terms_of_use.html"));
    EXPECT_FALSE(StaticSite::Serves("GET", "/metrics"));
    EXPECT_TRUE(StaticSite::IsHashedName("a.0123456789abcdef.js"));
    EXPECT_FALSE(StaticSite::IsHashedName("a.0123456789ABCDEF.js"));
    EXPECT_FALSE(StaticSite::IsHashedName("index.html"));
    EXPECT_EQ(StaticSite::Check((fs::temp_directory_path() / "runedeep-no-such-site").string()).value_or(""),
        "--web: " + (fs::temp_directory_path() / "runedeep-no-such-site").string() + " is not a folder");
}
}

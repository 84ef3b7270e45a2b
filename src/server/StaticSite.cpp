/*
 * Turns a request path into a file of the site's folder and builds the HTTP answer for it. Answer
 * runs the chain: it refuses odd paths, takes the content type from the extension, resolves the
 * real file with Inside, picks a compressed form through ChooseEncoding and gets bytes and tag
 * from Load. Load alone touches the cache and its byte count, under the mutex, so requests on
 * several threads can share one site. The root is set in the constructor and only read afterwards.
 */
#include "StaticSite.h"

#include "ServerCrypto.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The page runs the game's script and compiles its wasm, talks to this origin only, and may be
// framed by no one.
constexpr const char* PagePolicy
    = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
      "connect-src 'self'; img-src 'self' data: blob:; style-src 'self'; "
      "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

ApiResponse Plain(int status, const std::string& text)
{
    ApiResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text + "\n";
    // An error must not be kept: a stored 404 would go on hiding a file that is added later.
    r.headers.emplace_back("Cache-Control", "no-store");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return r;
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have.
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Raw ticks of the file clock, whose epoch and unit depend on the library: fit for comparing two
// times, not for showing a date. The value means nothing when ec is set.
int64_t MTime(const fs::path& p, std::error_code& ec)
{
    return static_cast<int64_t>(fs::last_write_time(p, ec).time_since_epoch().count());
}
}

std::optional<std::string> StaticSite::Check(const std::string& dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "--web: " + dir + " is not a folder";
    if (!fs::is_regular_file(fs::path(dir) / "index.html", ec))
        return "--web: " + dir + " has no index.html (build the web preset first: scripts/web)";
    return std::nullopt;
}

StaticSite::StaticSite(const std::string& dir)
{
    std::error_code ec;
    // Inside compares real paths with this text, so links in the folder's own path are resolved
    // here too. If /srv/web links to /data/web, the files come out under /data/web and would not
    // match the unresolved name.
    root = fs::canonical(dir, ec).string();
    if (ec)
        root = fs::absolute(dir).lexically_normal().string();
}

bool StaticSite::Serves(const std::string& method, const std::string& path)
{
    if (method != "GET" && method != "HEAD")
        return false;
    // The slash in the prefix matters: "/apiary.html" still belongs to the site, while "/api" and
    // "/api/x" do not.
    if (path.rfind("/api/", 0) == 0 || path == "/api")
        return false;
    // Compared as whole paths. A file of the same name in the site's folder is not served in place
    // of these.
    static const char* own[]
        = { "/terms_of_use.html", "/privacy_policy.html", "/healthcheck", "/readyz", "/metrics" };
    return std::none_of(std::begin(own), std::end(own), [&](const char* p) { return path == p; });
}

std::string StaticSite::TypeOf(const std::string& path)
{
    // The table is also the list of what may be served, since Answer gives 404 for an empty type.
    // Only the last extension counts, in any case: "LOGO.PNG" is a picture, but "app.js.gz" ends
    // in ".gz" and cannot be asked for directly.
    static const std::pair<const char*, const char*> types[] = {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".wasm", "application/wasm" },
        { ".data", "application/octet-stream" },
        { ".css", "text/css; charset=utf-8" },
        { ".png", "image/png" },
        { ".svg", "image/svg+xml" },
        { ".ico", "image/x-icon" },
        { ".webmanifest", "application/manifest+json" },
    };
    const std::string ext = Lower(fs::path(path).extension().string());
    for (const auto& [e, type] : types)
        if (ext == e)
            return type;
    return "";
}

bool StaticSite::IsHashedName(const std::string& path)
{
    // stem.<16 hex>.ext
    const std::string name = fs::path(path).filename().string();
    // For "app.0123456789abcdef.js" the last dot is at 20, so the other dot must be at 20 - 17 =
    // 3, with the 16 digits at 4 to 19. The test for less than 17 keeps the unsigned subtraction
    // from wrapping.
    const size_t last = name.rfind('.');
    if (last == std::string::npos || last < 17)
        return false;
    const size_t dot = last - 17;
    if (name[dot] != '.')
        return false;
    // Upper-case digits do not count, so a name that has them is sent with no-cache.
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
        name.begin() + static_cast<std::ptrdiff_t>(last), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c))
                && !std::isupper(static_cast<unsigned char>(c));
        });
}

std::string StaticSite::ChooseEncoding(const std::string& acceptEncoding, bool haveBrotli, bool haveGzip)
{
    // "gzip, deflate, br" or with weights: "br;q=0, gzip;q=0.8"; q=0 refuses an encoding.
    double brQ = -1, gzipQ = -1, anyQ = -1;
    // The weights start at -1, meaning that the list has not named the encoding, which differs
    // from a refusal with 0. An empty header leaves all three at -1 and yields "".
    std::stringstream list(acceptEncoding);
    std::string item;
    while (std::getline(list, item, ',')) {
        std::string name = item.substr(0, item.find(';'));
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        name = Lower(name);
        // An encoding without a weight counts fully.
        double q = 1;
        if (const size_t at = Lower(item).find(";q="); at != std::string::npos) {
            try {
                // Lower keeps the length, so a position found in the lowered text fits item as
                // well. A weight that is no number makes stod throw and is taken as a refusal.
                q = std::stod(item.substr(at + 3));
            } catch (...) {
                q = 0;
            }
        }
        if (name == "br")
            brQ = q;
        else if (name == "gzip" || name == "x-gzip")
            gzipQ = q;
        else if (name == "*")
            anyQ = q;
    }
    // The star speaks only for encodings not named: "gzip;q=0, *" gives brotli 1 and leaves gzip
    // refused.
    if (brQ < 0)
        brQ = anyQ;
    if (gzipQ < 0)
        gzipQ = anyQ;
    // Brotli wins a tie, so "gzip, br" gives "br", while "br;q=0.5, gzip" falls through to gzip.
    if (haveBrotli && brQ > 0 && brQ >= gzipQ)
        return "br";
    if (haveGzip && gzipQ > 0)
        return "gzip";
    // Reached when gzip is preferred but the site has no such form: "br;q=0.5, gzip" with only a
    // .br file still gives "br".
    if (haveBrotli && brQ > 0)
        return "br";
    return "";
}

std::optional<std::string> StaticSite::Inside(const std::string& relative) const
{
    std::error_code ec;
    // canonical fails for a path that does not exist, so this is the test for a missing file too.
    // relative must not start with a slash, because joining an absolute path would replace root;
    // Answer's segment check sees to that.
    const fs::path real = fs::canonical(fs::path(root) / relative, ec);
    if (ec)
        return std::nullopt;
    // The character after the prefix must be a slash, or a root of /srv/web would also match
    // /srv/web-old/a.js. Testing the size first keeps that index inside the text.
    const std::string text = real.string();
    // Symbolic links may point anywhere; only what really lies inside the site is served.
    if (text.size() <= root.size() || text.compare(0, root.size(), root) != 0 || text[root.size()] != '/')
        return std::nullopt;
    if (!fs::is_regular_file(real, ec))
        return std::nullopt;
    return text;
}

std::optional<StaticSite::Loaded> StaticSite::Load(const std::string& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // MTime runs only when the size was read, since its call would overwrite the first error in
    // ec.
    const int64_t mtime = ec ? 0 : MTime(file, ec);
    if (ec || size > MaxFileBytes)
        return std::nullopt;
    {
        // The lock ends before the file is read, so a slow disk does not hold up other requests.
        // Two threads may then read the same file; the later one replaces the entry.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(file);
            it != cache.end() && it->second.size == size && it->second.mtime == mtime)
            return it->second;
    }
    std::ifstream in(file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return std::nullopt;
    Loaded loaded;
    // The quotes are part of an ETag's syntax. The hash is taken over the bytes of this very form,
    // so a plain file and its compressed forms get different tags.
    loaded.etag = "\"" + ServerCrypto::Sha256Hex(body).substr(0, 32) + "\"";
    loaded.size = body.size();
    // This is the time from before the read. A file rewritten meanwhile has a newer time on disk,
    // so the next request misses the cache and reads it again.
    loaded.mtime = mtime;
    loaded.body = std::make_shared<const std::string>(std::move(body));
    std::lock_guard lock(mutex);
    // An outdated entry, or one another thread has just stored, leaves the sum before it is
    // replaced; otherwise cachedBytes would count the file twice.
    if (auto it = cache.find(file); it != cache.end()) {
        cachedBytes -= it->second.body->size();
        cache.erase(it);
    }
    // A site larger than the cap (it never is) is read again as it is asked for.
    if (cachedBytes + loaded.body->size() > MaxCachedBytes) {
        // Everything goes at once, as no order of use is kept. Bodies still held by running
        // requests live on through their shared_ptr.
        cache.clear();
        cachedBytes = 0;
    }
    cache[file] = loaded;
    cachedBytes += loaded.body->size();
    return loaded;
}

ApiResponse StaticSite::Answer(const Request& request)
{
    std::string path = request.path == "/" ? "/index.html" : request.path;
    if (path.empty() || path[0] != '/' || path.size() > 512)
        return Plain(400, "bad path");
    // Every segment a plain name: no dotfiles, no "." or "..", no empty segment, no backslash
    // (another system's separator) and no NUL.
    const std::string relative = path.substr(1);
    std::stringstream segments(relative);
    std::string segment;
    size_t count = 0;
    while (std::getline(segments, segment, '/')) {
        ++count;
        if (segment.empty() || segment[0] == '.' || segment.find('\\') != std::string::npos
            || segment.find('\0') != std::string::npos)
            return Plain(404, "not found");
    }
    // getline yields no empty segment after a final slash, so "img/" is caught only by the second
    // test. The first keeps back() away from an empty string.
    if (count == 0 || relative.back() == '/')
        return Plain(404, "not found");
    // Taken from the plain name, so a compressed form is sent with the type of the file it stands
    // for.
    const std::string type = TypeOf(relative);
    if (type.empty())
        return Plain(404, "not found");
    const std::optional<std::string> file = Inside(relative);
    if (!file)
        return Plain(404, "not found");

    // A compressed form counts only when it is no older than the file, so that one left from an
    // earlier build never stands in for a newer file. gzip and brotli give their output the
    // file's own time, brotli in whole seconds.
    std::error_code ec;
    // Both times are cut to whole seconds: a file written at 10.7 s and a form stamped 10 s
    // compare as equal, and the form counts.
    const auto seconds = [](fs::file_time_type t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    const auto plainTime = seconds(fs::last_write_time(*file, ec));
    auto fresh = [&](const char* suffix) -> std::optional<std::string> {
        // The form passes through Inside as well, so a link that leads out of the site counts as
        // no form.
        auto form = Inside(relative + suffix);
        std::error_code fec;
        if (form && !ec && seconds(fs::last_write_time(*form, fec)) >= plainTime && !fec)
            return form;
        return std::nullopt;
    };
    const auto br = fresh(".br");
    const auto gz = fresh(".gz");
    const std::string encoding = ChooseEncoding(request.acceptEncoding, br.has_value(), gz.has_value());
    // ChooseEncoding names only an encoding it was told the site has, so the optional read here
    // holds a value.
    const std::string& chosen = encoding == "br" ? *br : encoding == "gzip" ? *gz : *file;
    const std::optional<Loaded> loaded = Load(chosen);
    if (!loaded) {
        spdlog::warn("StaticSite: cannot read {}", chosen);
        return Plain(500, "cannot read the file");
    }

    ApiResponse r;
    r.contentType = type;
    // "no-cache" lets a browser keep its copy but makes it ask again, which the ETag can answer
    // with a short 304.
    r.headers.emplace_back(
        "Cache-Control", IsHashedName(relative) ? "public, max-age=31536000, immutable" : "no-cache");
    r.headers.emplace_back("ETag", loaded->etag);
    // Sent with the plain form too, so that a shared cache does not hand one browser's encoding to
    // another that cannot read it.
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    if (type.rfind("text/html", 0) == 0)
        r.headers.emplace_back("Content-Security-Policy", PagePolicy);
    if (!encoding.empty())
        r.headers.emplace_back("Content-Encoding", encoding);
    // A browser that has this very file is told so without it.
    std::stringstream tags(request.ifNoneMatch);
    std::string tag;
    while (std::getline(tags, tag, ',')) {
        tag.erase(0, tag.find_first_not_of(" \t"));
        tag.erase(tag.find_last_not_of(" \t") + 1);
        // If-None-Match compares weakly, so the mark of a weak tag is dropped before the test.
        if (tag.rfind("W/", 0) == 0)
            tag.erase(0, 2);
        if (tag == loaded->etag || tag == "*") {
            // The headers set so far go along; only the body stays empty.
            r.status = 304;
            return r;
        }
    }
    r.body = *loaded->body;
    return r;
}

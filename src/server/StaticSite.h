#pragma once

#include "AccountService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The browser build's files (`serve --web DIR`), served on the same origin as the API so that
// the game's requests need no cross-origin rules.
//
// Only files of the site's kinds are served (the page, scripts, wasm, the game's data, styles,
// pictures), from inside DIR: a path with a segment that starts with a dot (dotfiles, "..") or
// holds a backslash or a NUL is refused, and a file whose real path, symbolic links followed,
// lies outside DIR is not found. "name.<16 hex digits>.ext" names a file by its contents: it is
// kept by browsers for a year; everything else (index.html) is asked for again each time. A
// file.gz or file.br beside a file, no older than it, is sent instead when the browser takes
// that encoding. Files are read once and kept in memory until they change on disk.
class StaticSite {
public:
    // The folder must hold index.html; an error text otherwise.
    static std::optional<std::string> Check(const std::string& dir);
    explicit StaticSite(const std::string& dir);

    // Whether a GET of this path is the site's to answer: everything but the API and the
    // server's own pages.
    static bool Serves(const std::string& method, const std::string& path);

    struct Request {
        std::string method;
        std::string path; // decoded, without the query
        std::string acceptEncoding;
        std::string ifNoneMatch;
    };
    ApiResponse Answer(const Request& request);

    // The content types of the files the site serves, by extension ("" for any other).
    static std::string TypeOf(const std::string& path);
    // The encoding to send of those the browser accepts and the site has: "br", "gzip" or "".
    static std::string ChooseEncoding(const std::string& acceptEncoding, bool haveBrotli, bool haveGzip);
    static bool IsHashedName(const std::string& path);

    static constexpr std::uintmax_t MaxFileBytes = 64 * 1024 * 1024;
    static constexpr std::size_t MaxCachedBytes = 256 * 1024 * 1024;

private:
    struct Loaded {
        std::shared_ptr<const std::string> body;
        std::string etag;
        std::uintmax_t size { 0 };
        int64_t mtime { 0 };
    };
    // The file at a checked path inside the site (real path), read or taken from memory.
    std::optional<Loaded> Load(const std::string& file);
    // The real path of a relative path inside the site, or nothing when it leads out of it or is
    // no regular file.
    std::optional<std::string> Inside(const std::string& relative) const;

    std::string root;
    std::mutex mutex;
    std::map<std::string, Loaded> cache;
    std::size_t cachedBytes { 0 };
};

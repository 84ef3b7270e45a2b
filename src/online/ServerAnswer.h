#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The account server's answer records. Every answer carries `code` (200 is success) and `msg`.

struct putconfig_Json {
    int code { 0 };
    std::string msg;
};

struct login_Json {
    int code { 0 };
    std::string msg;
    int64_t userid { 0 };
    std::string token;
    std::string email;
    // The enciphered cloud copy of the profile; may be empty.
    std::string config;
};

struct register_Json {
    int code { 0 };
    std::string msg;
    int64_t userid { 0 };
    std::string email;
    std::string token;
};

struct getcoin_Json {
    int code { 0 };
    std::string msg;
    // Gold and gems to credit.
    int coin { 0 };
    int gem { 0 };
    int64_t uptime { 0 };
    // The batch these credits belong to, sent back with the next request to confirm that they
    // arrived; empty when nothing was handed out (or from a server that does not ask for it).
    std::string receipt;
};

// One goods record of the web store.
struct shopdetail {
    int goodsid { 0 };
    // Amount text shown for the goods ("12000").
    std::string coin;
    // Picture file name ("coin_small.png").
    std::string image;
    // Cents.
    int price { 0 };
    // "coin" or "gem".
    std::string type;
};

struct listcoin_Json {
    int code { 0 };
    std::string msg;
    // Absent or null when the server sent no list.
    std::optional<std::vector<shopdetail>> data;
};

// Reads an answer body into its record. The body must be a JSON object with an integer `code`;
// members that are present must have their record's type (integers must fit), members that are
// absent keep their defaults. On failure `error` says what was wrong and the record is
// unspecified.
class ServerAnswer {
public:
    // Text from the server as a log line may show it: valid UTF-8 (other bytes as U+FFFD),
    // control characters escaped, at most maxBytes long (cut at a character, marked with "...").
    static std::string Printable(std::string_view text, size_t maxBytes);

    static bool Parse(std::string_view body, putconfig_Json& out, std::string& error);
    static bool Parse(std::string_view body, login_Json& out, std::string& error);
    static bool Parse(std::string_view body, register_Json& out, std::string& error);
    static bool Parse(std::string_view body, getcoin_Json& out, std::string& error);
    static bool Parse(std::string_view body, listcoin_Json& out, std::string& error);
};

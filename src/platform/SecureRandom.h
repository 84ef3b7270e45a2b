#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Secrets the game makes for itself (a device account's address and password) come from the
// operating system's cryptographic generator, never from the seedable Random, whose draws a
// test or a replay repeats.
class SecureRandom {
public:
    // `bytes` random bytes as lower-case hex (twice as many characters); nothing when the
    // generator fails.
    static std::optional<std::string> Hex(std::size_t bytes);
};

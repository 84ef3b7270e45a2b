#pragma once

// C++20 coroutines through one header: toolchains whose library still ships them under
// <experimental/coroutine> (emscripten's libc++) get the same names.
#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif

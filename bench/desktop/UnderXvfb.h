#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

// The desktop benchmarks' main: without a display the program starts itself again inside
// xvfb-run (once only: the copy there has a display, or gives up), then runs its benchmarks.
inline int RunBenchmarksUnderXvfb(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("RUNEDEEP_BENCH_NO_XVFB")) {
        setenv("RUNEDEEP_BENCH_NO_XVFB", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::vector<char*> args { const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
            const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24") };
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        // No xvfb-run: run here and let the benchmark report that there is no window.
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include <string>
#include <vector>

// The command line of runedeep-server: serve, migrate, credit, history and restore, each taking
// the same --config and --db. Returns the process exit code (0 done, 1 failed, 2 bad usage).
class ServerCommands {
public:
    static int Run(int argc, char** argv);
};

#pragma once

#include <string>
#include <vector>

// Runs one of the built programs as a player or a script would, for tests of whole processes.
struct ProgramResult {
    // The exit status; -1 when the program was killed by a signal (a timeout among them).
    int status { -1 };
    // Standard output and standard error together.
    std::string output;
};

// Runs args[0] with the arguments (no shell) in the folder cwd (empty: this one) and waits for
// it; after timeoutSeconds it is killed.
ProgramResult RunProgram(
    const std::vector<std::string>& args, const std::string& cwd = {}, int timeoutSeconds = 120);

// A program of the build (RUNEDEEP_BIN_DIR, which CTest sets).
std::string BuiltProgram(const std::string& name);

#pragma once

#include "platform/Settings.h"

#include <iosfwd>
#include <string>

// The command line of runedeep-save, apart from main so that tests run it in-process:
//   decode --profile-dir DIR   the profile of that folder as JSON
//   decode --blob -            a blob (profile or cloud copy) read from standard input
//   encode                     the JSON form from standard input, printed as a blob
// Input that cannot be decoded gives one line on the error stream and status 1.
class SaveTool {
public:
    // The profile folder's files, as the game names them.
    static constexpr const char* PreferencesFile = Settings::PreferencesFile;
    static constexpr const char* SettingsFile = Settings::SettingsFile;

    static int Run(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
};

#pragma once

#include <string_view>
#include <vector>

// The files of data/art, built into the game (ArtDataText.cpp is written by scripts/embed-data).
class ArtDataText {
public:
    struct File {
        std::string_view path; // relative to data/art
        std::string_view text;
    };
    static const std::vector<File>& Files();
    // The text of one file, or an empty view when there is none.
    static std::string_view Find(std::string_view path)
    {
        for (const File& f : Files())
            if (f.path == path)
                return f.text;
        return {};
    }
};

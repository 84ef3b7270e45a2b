#pragma once

#include <map>
#include <string>
#include <vector>

// A script of timed input for the desktop build's test mode, one event per line:
//
//   FRAME key NAME down|up          (NAME: a-z, 0-9, space, escape, return, backspace, up, ...)
//   FRAME pointer X Y down|move|up  (window pixels, origin at the top left, as in screenshots)
//   FRAME touch ID X Y began|moved|ended
//   FRAME tap OBJECT                (a press and release at the centre of a named widget)
//   FRAME type TEXT...              (typed into the focused text field)
//
// Blank lines and lines starting with '#' are skipped.
struct InputEvent {
    std::string kind;
    std::vector<std::string> args;
    int line { 0 };
};

class InputScript {
public:
    // Returns an error naming the line, or empty.
    std::string Load(const std::string& path);
    std::string Parse(const std::string& text);
    // Applies every event of a frame to the engine's input.
    void Apply(long frame);
    bool Empty() const { return events.empty(); }

private:
    std::multimap<long, InputEvent> events;
};

#pragma once

#include "platform/Input.h"
#include "platform/Math.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A script of timed input for the desktop build's test mode, one event per line:
//
//   FRAME key NAME down|up          (NAME: a-z, 0-9, space, escape, return, backspace, up, ...,
//                                    joy0-joy5 for the gamepad's buttons A, B, X, Y, RB, Start)
//   FRAME pointer X Y down|move|up  (window pixels, origin at the top left, as in screenshots)
//   FRAME pointer-on OBJECT DX DY down|move|up
//                                   (the pointer at a widget's centre moved by DX, DY pixels,
//                                    y downwards: a drag of the joystick's knob, say)
//   FRAME touch ID X Y began|moved|ended (ID 0 to 99)
//   FRAME stick X Y                 (the gamepad's left stick, each axis in [-1, 1], y up)
//   FRAME tap OBJECT                (a press and release at the centre of a named widget)
//   FRAME type TEXT...              (typed into the focused text field)
//   FRAME wait OBJECT [FRAMES]      (holds the script until an object of that name is shown)
//   FRAME wait-scene NAME [FRAMES]  (holds the script until that scene is the active one)
//   FRAME wait-fewer TAG [FRAMES]   (holds the script until fewer objects with that tag are
//                                    shown than when the wait began: an enemy died, say)
//   FRAME hunt [FRAMES]             (the autoplay pilot's hands drag the joystick towards the
//                                    nearest enemy and tap the attack bar until an enemy has
//                                    died; holds the script meanwhile, as a wait does)
//   FRAME hunt-all [FRAMES]         (the same until no enemy is left: the stage is cleared)
//   FRAME walk-door [FRAMES]        (walks the hero through the nearest one-cell doorway from
//                                    each side with the keys; fails the run if it is caught)
//   FRAME hide OBJECT               (hides a shown object, if there is one: clears the screen
//                                    of a panel whatever its own way of closing is)
//   FRAME show OBJECT               (shows a hidden object: a panel the run cannot reach)
//   FRAME inside OBJECT             (fails the run unless the widget lies inside the window)
//   FRAME covered OBJECT            (fails the run if the widget would take a tap at its centre:
//                                    it must be hidden, or something drawn over it takes it)
//   FRAME apart OBJECT OBJECT       (fails the run if the two widgets' rectangles overlap)
//   FRAME shot FILE                 (a screenshot of this frame, as PNG)
//   FRAME resize W H                (resizes the window; each side 1 to 16384 pixels)
//   FRAME quit
//
// OBJECT is a name or a path "Parent/Child/..." below a shown object of the first name. FRAME
// counts frames of the script: a wait that holds for n frames moves every later event n frames
// on, so a script does not depend on how fast the machine loads a scene. A wait gives up after
// FRAMES frames (default 900) and ends the run with an error that names its line. Positions and
// drags are finite numbers within a million pixels, frames at most a hundred million; a number
// out of its range is refused with the line it is on.
class BattlePilot;
class DoorwayWalk;

struct InputEvent {
    std::string kind;
    std::vector<std::string> args;
    int line { 0 };
    // The event's numbers, read and checked once when the script is parsed: a position, a drag
    // or a stick as x and y, a touch id or a wait's frames as count, a window size as x and y.
    float x { 0 };
    float y { 0 };
    long count { 0 };
};

class InputScript {
public:
    InputScript();
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // What the loop around the game has to do for this frame's events.
    struct Actions {
        std::vector<std::string> screenshots;
        std::optional<std::pair<int, int>> resize;
        bool quit { false };
        // A wait that gave up, or a tap on nothing: the run fails with this message.
        std::string error;
    };

    // Returns an error naming the line, or empty.
    std::string Load(const std::string& path);
    std::string Parse(const std::string& text);
    // Applies every event that is due at this frame of the game to the engine's input.
    Actions Apply(long frame);
    bool Empty() const { return events.empty(); }
    // Frames the script has been held by its waits so far.
    long heldFrames() const { return shift; }

    // Where the script's taps, pointer and touch events go. Without fingers they go straight
    // into the engine's input, as in the desktop's test mode. A backend that can send them
    // through its own input path (the browser's page, as touch events) gives fingers instead;
    // a tap then lifts one frame after it lands, and the script waits a few frames after each
    // touch so that what follows (typing into a field just tapped) finds it done.
    struct Fingers {
        virtual ~Fingers() = default;
        // A finger at a window pixel, origin at the top left.
        virtual void Touch(int id, Vector2 window, TouchPhase phase) = 0;
    };
    void SetFingers(Fingers* given) { fingers = given; }
    static constexpr int TapFinger = 100;
    static constexpr long SettleFrames = 3;

    static constexpr long DefaultWaitFrames = 900;
    static constexpr long MaxFrame = 100'000'000;
    static constexpr float MaxPixels = 1e6f;
    static constexpr long MaxWindowSide = 16384;
    static constexpr long MaxTouchId = 99;

private:
    static std::string ReadNumbers(InputEvent& e);
    bool Ready(const InputEvent& e);
    void Run(const InputEvent& e, Actions& out);

    std::multimap<long, InputEvent> events;
    std::multimap<long, InputEvent>::const_iterator next { events.end() };
    bool started { false };
    long shift { 0 };
    long waited { 0 };
    size_t countAtWait { 0 };
    std::unique_ptr<BattlePilot> pilot;
    Fingers* fingers { nullptr };
    // A tap's finger, lifted at the next frame; frames left to wait for touches to land.
    std::optional<Vector2> lift;
    long settle { 0 };
    std::unique_ptr<DoorwayWalk> walk;
    std::string walkError;
};

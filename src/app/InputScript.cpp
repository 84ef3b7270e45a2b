/*
 * Turns a text script into timed input and checks on the running game. Load and Parse validate the
 * whole text up front and file its events by frame; Apply then runs once per game frame, asks
 * Ready whether the next due event may go, and lets Run carry it out. A shared count of held
 * frames, shift, delays the rest of the script whenever a wait or a touch holds it. Failures
 * travel back as messages, from parsing as a returned string and from a run in the Actions, where
 * they also set quit.
 */
#include "app/InputScript.h"

#include "app/DoorwayWalk.h"
#include "app/autoplay/BattlePilot.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// Letters and digits are offsets from the first key of their run, so "c" is A plus 2 and "joy3" is
// JoystickButton0 plus 3. This needs those enumerators to stay consecutive. An unknown name leaves
// out untouched.
bool KeyByName(const std::string& name, KeyCode& out)
{
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
        return true;
    }
    if (name.size() == 4 && name.rfind("joy", 0) == 0 && name[3] >= '0' && name[3] <= '5') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + (name[3] - '0'));
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
        return true;
    }
    static const std::map<std::string, KeyCode> named { { "space", KeyCode::Space },
        { "escape", KeyCode::Escape }, { "return", KeyCode::Return }, { "backspace", KeyCode::Backspace },
        { "tab", KeyCode::Tab }, { "up", KeyCode::UpArrow }, { "down", KeyCode::DownArrow },
        { "left", KeyCode::LeftArrow }, { "right", KeyCode::RightArrow } };
    auto it = named.find(name);
    if (it == named.end())
        return false;
    out = it->second;
    return true;
}

// The whole text must be used up, so "12x" fails because only two of its three characters were
// read. Empty text and numbers too big for a long make stol throw, which also counts as a failure.
// On false, out may still have been written, as it is for "-5".
bool Whole(const std::string& s, long& out)
{
    try {
        size_t used = 0;
        out = std::stol(s, &used);
        return used == s.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

// This accepts what stof does, including "nan" and "inf", so a caller that needs a bounded value
// has to check it afterwards, as ReadNumbers does.
bool Number(const std::string& s, float& out)
{
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// A shown object by name, or by a path below a shown object of the path's first name.
GameObject* FindShown(const std::string& path)
{
    auto slash = path.find('/');
    if (slash == std::string::npos)
        return GameObject::Find(path);
    // Only the first slash splits the path: "UI/Panel/Ok" looks for "Panel/Ok" below objects named
    // "UI". Several shown objects may share the first name, so the search goes on until one of
    // them has a shown child at that path.
    const std::string first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed() && o->activeInHierarchy() && o->name == first)
            if (GameObject* child = o->FindChild(rest); child && child->activeInHierarchy())
                return child;
    return nullptr;
}

// Whatever its state: a hidden panel to show, or a control that must be hidden or covered.
GameObject* FindAny(const std::string& path)
{
    auto slash = path.find('/');
    // Without a slash, find gives npos and substr returns the whole path, so first is then the
    // full name.
    const std::string first = path.substr(0, slash);
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed() && o->name == first) {
            if (slash == std::string::npos)
                return o.get();
            if (GameObject* child = o->FindChild(path.substr(slash + 1)))
                return child;
        }
    return nullptr;
}
}

InputScript::InputScript() = default;
// The destructor is defined here because the header only declares BattlePilot and DoorwayWalk, and
// a unique_ptr needs the complete type to delete its object.
InputScript::~InputScript() = default;

std::string InputScript::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return "cannot read input script " + path;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string err = Parse(ss.str());
    return err.empty() ? err : path + ": " + err;
}

// Parsing stops at the first bad line and returns its message. Blank and comment lines are skipped
// but still counted, so the number matches what an editor shows.
std::string InputScript::Parse(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        long frame = 0;
        if (!Whole(first, frame))
            return where + "expected a frame number, got '" + first + "'";
        if (frame > MaxFrame)
            return where + "the frame must be at most " + std::to_string(MaxFrame) + ", got '" + first + "'";
        InputEvent e;
        e.line = number;
        if (!(words >> e.kind))
            return where + "missing event kind";
        std::string w;
        if (e.kind == "type") {
            // Text keeps its spaces, so the rest of the line is taken whole and only the one
            // separator after the kind is dropped: "5 type  hi" with two spaces types " hi". A
            // bare "type" stores an empty string.
            std::getline(words, w);
            e.args.push_back(w.empty() ? w : w.substr(1));
        } else {
            // Arguments are split at white space, so a name or file with a space in it becomes two
            // arguments and fails the count below.
            while (words >> w)
                e.args.push_back(w);
        }
        const auto& a = e.args;
        const size_t n = a.size();
        float f;
        long l;
        KeyCode k;
        auto phase = [](const std::string& s, std::initializer_list<const char*> names) {
            for (const char* name : names)
                if (s == name)
                    return true;
            return false;
        };
        // This checks only the shape of the line: the number of arguments, known key and phase
        // names, and readable numbers. The values land in scratch variables and are dropped;
        // ReadNumbers reads them again with their ranges. A new event kind has to be listed here,
        // or its lines are refused.
        bool ok = (e.kind == "key" && n == 2 && KeyByName(a[0], k) && phase(a[1], { "down", "up" }))
            || (e.kind == "pointer" && n == 3 && Number(a[0], f) && Number(a[1], f)
                && phase(a[2], { "down", "move", "up" }))
            || (e.kind == "pointer-on" && n == 4 && Number(a[1], f) && Number(a[2], f)
                && phase(a[3], { "down", "move", "up" }))
            || (e.kind == "touch" && n == 4 && Whole(a[0], l) && Number(a[1], f) && Number(a[2], f)
                && phase(a[3], { "began", "moved", "ended" }))
            || (e.kind == "stick" && n == 2 && Number(a[0], f) && Number(a[1], f))
            || (e.kind == "tap" && n == 1) || e.kind == "type"
            || ((e.kind == "wait" || e.kind == "wait-scene" || e.kind == "wait-fewer")
                && (n == 1 || (n == 2 && Whole(a[1], l))))
            || ((e.kind == "inside" || e.kind == "hide" || e.kind == "show" || e.kind == "covered") && n == 1)
            || (e.kind == "apart" && n == 2)
            || ((e.kind == "hunt" || e.kind == "hunt-all" || e.kind == "walk-door")
                && (n == 0 || (n == 1 && Whole(a[0], l))))
            || (e.kind == "shot" && n == 1)
            || (e.kind == "resize" && n == 2 && Whole(a[0], l) && Whole(a[1], l))
            || (e.kind == "quit" && n == 0);
        if (!ok)
            return where + "cannot read '" + line + "'";
        if (std::string error = ReadNumbers(e); !error.empty())
            return where + error;
        // A multimap sorts by frame and keeps equal keys in the order they were added, so lines
        // may come in any frame order while events of one frame run as written.
        events.emplace(frame, std::move(e));
    }
    // The earliest event is known only after all lines are in, so the cursor is set here and not
    // while reading.
    next = events.begin();
    started = true;
    return {};
}

// Relies on the shape check in Parse, which guarantees that the arguments indexed here exist and
// can be read. The first error found is the one returned.
std::string InputScript::ReadNumbers(InputEvent& e)
{
    const auto& a = e.args;
    // Each number of the line into its field, or what is wrong with it.
    auto real = [](const std::string& text, float bound, const char* what, float& out) -> std::string {
        Number(text, out);
        // The finite test is needed because "inf" and "nan" are read as numbers without complaint.
        if (std::isfinite(out) && std::fabs(out) <= bound)
            return {};
        return std::string(what) + " must be a finite number from " + fmt::format("{:g}", -bound) + " to "
            + fmt::format("{:g}", bound) + ", got '" + text + "'";
    };
    auto whole
        = [](const std::string& text, long low, long high, const char* what, long& out) -> std::string {
        if (Whole(text, out) && out >= low && out <= high)
            return {};
        return std::string(what) + " must be a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", got '" + text + "'";
    };
    std::string error;
    long side = 0;
    if (e.kind == "pointer" || e.kind == "pointer-on" || e.kind == "touch") {
        // A pointer line begins with x, while pointer-on has an object name first and touch has
        // its id, so their x is the second argument.
        const size_t at = e.kind == "pointer" ? 0 : 1;
        if (e.kind == "touch")
            error = whole(a[0], 0, MaxTouchId, "the touch id", e.count);
        if (error.empty())
            error = real(a[at], MaxPixels, "x", e.x);
        if (error.empty())
            error = real(a[at + 1], MaxPixels, "y", e.y);
    } else if (e.kind == "stick") {
        error = real(a[0], 1, "the stick's x", e.x);
        if (error.empty())
            error = real(a[1], 1, "the stick's y", e.y);
    } else if (e.kind == "wait" || e.kind == "wait-scene" || e.kind == "wait-fewer" || e.kind == "hunt"
        || e.kind == "hunt-all" || e.kind == "walk-door") {
        // The optional frame count comes first for the hunts and the door walk, but after the name
        // for the waits.
        const size_t at = e.kind == "hunt" || e.kind == "hunt-all" || e.kind == "walk-door" ? 0 : 1;
        e.count = DefaultWaitFrames;
        if (a.size() > at)
            error = whole(a[at], 1, MaxFrame, "the frames to wait", e.count);
    } else if (e.kind == "resize") {
        error = whole(a[0], 1, MaxWindowSide, "the window width", side);
        // The size travels as floats; whole numbers up to 16384 are exact in a float, so the cast
        // back to int in Run loses nothing.
        e.x = static_cast<float>(side);
        if (error.empty())
            error = whole(a[1], 1, MaxWindowSide, "the window height", side);
        e.y = static_cast<float>(side);
    }
    return error;
}

// Asked once a frame about the event at the cursor, until it says yes. A waited of 0 marks the
// first time, when the starting count is taken or a new pilot or walk is made. Kinds that do not
// wait are ready at once.
bool InputScript::Ready(const InputEvent& e)
{
    if (e.kind == "wait-fewer") {
        const size_t count = GameObject::FindGameObjectsWithTag(e.args[0]).size();
        if (waited == 0)
            countAtWait = count;
        // The comparison is with the count at the start, not with the last frame: starting from 3,
        // a rise to 5 and a fall to 4 does not end the wait, but 2 does.
        return count < countAtWait;
    }
    if (e.kind == "hunt" || e.kind == "hunt-all") {
        const size_t count = GameObject::FindGameObjectsWithTag("Enemy").size();
        if (waited == 0) {
            countAtWait = count;
            pilot = std::make_unique<BattlePilot>();
        }
        // With no enemy on the first call this ends at once, before the pilot has taken a step.
        if (e.kind == "hunt-all" && count == 0) {
            pilot->Release();
            Log::Info(
                "InputScript: line {}: the stage was cleared after {} frames of the hunt", e.line, waited);
            return true;
        }
        if (e.kind == "hunt" && count < countAtWait) {
            pilot->Release();
            Log::Info("InputScript: line {}: an enemy fell after {} frames of the hunt; {} left", e.line,
                waited, count);
            return true;
        }
        // The pilot acts only in frames where the hunt goes on; on the frame that ends it, Release
        // is called instead.
        pilot->Step(Time::time());
        return false;
    }
    if (e.kind == "walk-door") {
        if (waited == 0)
            walk = std::make_unique<DoorwayWalk>();
        if (!walk->Step())
            return false;
        // Ready can only answer yes or no, so a failed walk also counts as ready and its message
        // waits in walkError for Run to report.
        walkError = walk->Error();
        if (walkError.empty())
            Log::Info("InputScript: line {}: {}", e.line, walk->Report());
        walk.reset();
        return true;
    }
    if (e.kind == "wait")
        return FindShown(e.args[0]) != nullptr;
    if (e.kind == "wait-scene")
        return SceneManager::ActiveSceneName() == e.args[0];
    return true;
}

// Takes the frame of the game and subtracts shift to get the frame of the script. If a wait at
// frame 10 holds for 50 frames, shift is 50 and an event written for frame 20 runs at game frame
// 70.
InputScript::Actions InputScript::Apply(long frame)
{
    Actions out;
    if (!started) {
        next = events.begin();
        started = true;
    }
    // This comes before the settle check, since a tap sets settle as well and the finger would
    // otherwise stay down until the settling was over.
    if (lift) {
        fingers->Touch(TapFinger, *lift, TouchPhase::Ended);
        lift.reset();
    }
    // Settling frames count as held frames too. A tap at frame 10 sets settle to 3, frames 11 to
    // 13 use it up, and the script goes on at frame 14.
    if (settle > 0) {
        --settle;
        ++shift;
        return out;
    }
    while (next != events.end() && next->first <= frame - shift) {
        const InputEvent& e = next->second;
        if (!Ready(e)) {
            const long limit = e.count;
            // A limit of 5 allows five held frames; the sixth refusal in a row is the error.
            if (++waited > limit) {
                out.error = "InputScript: line " + std::to_string(e.line) + ": waited "
                    + std::to_string(limit) + " frames for "
                    + (e.kind == "hunt"             ? "an enemy to die"
                            : e.kind == "hunt-all"  ? "the last enemy to die"
                            : e.kind == "walk-door" ? "the doorway walk"
                                                    : "'" + e.args[0] + "'");
                // Input held by a pilot or a walk is let go before the run ends.
                if (pilot)
                    pilot->Release();
                if (walk)
                    walk->Release();
                out.quit = true;
                return out;
            }
            // Moving shift along with the frame keeps this event due next time and pushes all
            // later ones back by one.
            ++shift;
            return out;
        }
        // Cleared before the cursor moves on, so that the next wait starts at 0 and takes its own
        // starting count.
        waited = 0;
        Run(e, out);
        ++next;
        if (!out.error.empty()) {
            out.quit = true;
            return out;
        }
        // Other events due in this frame have to wait until the touch has settled.
        if (settle > 0)
            return out;
    }
    return out;
}

// Carries out one event that Ready has let through. Parse has already checked the arguments, so
// they are indexed and the key name looked up without further tests. The plain waits and hunts
// match no branch, as their work was done in Ready.
void InputScript::Run(const InputEvent& e, Actions& out)
{
    const auto& a = e.args;
    const std::string where = "InputScript: line " + std::to_string(e.line) + ": ";
    if (e.kind == "walk-door") {
        if (!walkError.empty())
            out.error = where + "the doorway walk: " + walkError;
        walkError.clear();
    } else if (e.kind == "key") {
        KeyCode k;
        KeyByName(a[0], k);
        Input::SetKey(k, a[1] == "down");
    } else if (e.kind == "pointer" || e.kind == "pointer-on") {
        Vector2 p { e.x, e.y };
        const std::string& state = a.back();
        if (e.kind == "pointer-on") {
            GameObject* target = FindShown(a[0]);
            if (!target) {
                out.error = where + "nothing shown named '" + a[0] + "'";
                return;
            }
            Vector2 c = EventSystem::ScreenCenter(target);
            // The centre is measured from the bottom of the screen while DY counts downwards, so y
            // is subtracted: a DY of 30 at a centre of 200 gives 170.
            p = { c.x + p.x, c.y - p.y };
        } else {
            // Script pixels count from the top and the engine's from the bottom: in a window 600
            // high, 100 becomes 500.
            p.y = static_cast<float>(Screen::height()) - p.y;
        }
        if (fingers) {
            // The pointer is the first finger.
            const TouchPhase phase = state == "down" ? TouchPhase::Began
                : state == "up"                      ? TouchPhase::Ended
                                                     : TouchPhase::Moved;
            // Fingers take pixels from the top left, so y is turned back, 500 to 100 in a window
            // 600 high.
            fingers->Touch(0, { p.x, static_cast<float>(Screen::height()) - p.y }, phase);
            // A move does not settle, so a drag can pass through several points without pauses
            // between them.
            settle = phase == TouchPhase::Moved ? 0 : SettleFrames;
            return;
        }
        // A move keeps the button as it is: it drags if the button was down and hovers if not.
        Input::SetPointer(p, state == "down" || (state == "move" && Input::GetMouseButton(0)));
    } else if (e.kind == "touch") {
        TouchPhase phase
            = a[3] == "began" ? TouchPhase::Began : (a[3] == "ended" ? TouchPhase::Ended : TouchPhase::Moved);
        if (fingers) {
            fingers->Touch(static_cast<int>(e.count), { e.x, e.y }, phase);
            settle = phase == TouchPhase::Moved ? 0 : SettleFrames;
            return;
        }
        Vector2 p { e.x, static_cast<float>(Screen::height()) - e.y };
        Input::SetTouches({ Touch { static_cast<int>(e.count), p, phase } });
    } else if (e.kind == "stick") {
        Input::SetStick({ e.x, e.y });
    } else if (e.kind == "tap") {
        GameObject* target = FindShown(a[0]);
        if (!target) {
            out.error = where + "nothing shown named '" + a[0] + "' to tap";
        } else if (fingers) {
            // A finger lands on whatever is at that pixel, so the target is tested first. The hit
            // and its parents are searched, so that a label inside a button counts as the button.
            const Vector2 c = EventSystem::ScreenCenter(target);
            bool onTarget = false;
            for (GameObject* o = EventSystem::Raycast(c); o; o = o->parent())
                onTarget = onTarget || o == target;
            if (!onTarget) {
                out.error = where + "'" + a[0] + "' is covered; the tap would go elsewhere";
                return;
            }
            // The point is stored so that Apply lifts the finger where it landed, even if the
            // widget has moved by then.
            lift = Vector2 { c.x, static_cast<float>(Screen::height()) - c.y };
            fingers->Touch(TapFinger, *lift, TouchPhase::Began);
            settle = SettleFrames;
        } else if (!EventSystem::Tap(target)) {
            out.error = where + "'" + a[0] + "' is covered; the tap went elsewhere";
        }
    } else if (e.kind == "type") {
        Input::AddText(a.empty() ? "" : a[0]);
    } else if (e.kind == "hide") {
        // Hiding something that is not shown is no error, unlike showing a name that does not
        // exist.
        if (GameObject* target = FindShown(a[0]))
            target->SetActive(false);
    } else if (e.kind == "show") {
        GameObject* target = FindAny(a[0]);
        if (!target)
            out.error = where + "nothing named '" + a[0] + "' to show";
        else
            target->SetActive(true);
    } else if (e.kind == "covered") {
        // Shown and under nothing, it would take a tap at its centre.
        if (GameObject* target = FindShown(a[0])) {
            auto* rt = target->GetComponent<RectTransform>();
            Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
            // A widget without an enabled canvas keeps this false and so passes as covered.
            bool takesTap = false;
            if (canvas && canvas->isActiveAndEnabled())
                for (GameObject* o = EventSystem::Raycast(EventSystem::ScreenCenter(target)); o && !takesTap;
                     o = o->parent())
                    takesTap = o == target;
            if (takesTap)
                out.error = where + "'" + a[0] + "' is not covered: it would take a tap";
            else
                Log::Info("InputScript: '{}' is covered", a[0]);
        } else if (FindAny(a[0])) {
            Log::Info("InputScript: '{}' is hidden", a[0]);
        } else {
            // A name the screen does not have would pass as covered whatever the screen did.
            out.error = where + "nothing named '" + a[0] + "' to check";
        }
    } else if (e.kind == "apart") {
        auto screenRect = [](GameObject* o, Rect& r) {
            auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
            Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
            if (!canvas)
                return false;
            const Rect c = rt->CanvasRect();
            const float s = canvas->ScaleFactor();
            // Canvas units become pixels here, because two widgets may sit on canvases of
            // different scale: x 100 at scale 2 is pixel 200.
            r = { c.x * s, c.y * s, c.width * s, c.height * s };
            return true;
        };
        Rect ra, rb;
        GameObject* first = FindShown(a[0]);
        GameObject* second = FindShown(a[1]);
        if (!screenRect(first, ra) || !screenRect(second, rb))
            out.error = where + "'" + (first ? a[1] : a[0]) + "' is not shown on a canvas";
        else if (ra.Overlaps(rb))
            out.error = where + "'" + a[0] + "' and '" + a[1] + "' overlap";
        else
            Log::Info("InputScript: '{}' and '{}' lie apart", a[0], a[1]);
    } else if (e.kind == "inside") {
        GameObject* target = FindShown(a[0]);
        auto* rt = target ? target->GetComponent<RectTransform>() : nullptr;
        Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
        if (!canvas) {
            out.error = where + "nothing shown named '" + a[0] + "' on a canvas";
            return;
        }
        const Rect r = rt->CanvasRect();
        const float s = canvas->ScaleFactor();
        const float x0 = r.x * s, y0 = r.y * s, x1 = (r.x + r.width) * s, y1 = (r.y + r.height) * s;
        // Half a pixel of slack for rounding.
        const float w = static_cast<float>(Screen::width()) + 0.5f,
                    h = static_cast<float>(Screen::height()) + 0.5f;
        // In a window 1280 wide, a right edge at 1280.4 passes and one at 1281 fails.
        if (x0 < -0.5f || y0 < -0.5f || x1 > w || y1 > h)
            out.error = where
                + fmt::format("'{}' spans ({:.0f}, {:.0f})-({:.0f}, {:.0f}), outside the {}x{} window", a[0],
                    x0, y0, x1, y1, Screen::width(), Screen::height());
        else
            Log::Info(
                "InputScript: '{}' lies inside the {}x{} window", a[0], Screen::width(), Screen::height());
    } else if (e.kind == "shot") {
        // Screenshots and resizes are only requested here; the caller of Apply acts on them.
        // Several shots in one frame add up, while a second resize replaces the first.
        out.screenshots.push_back(a[0]);
    } else if (e.kind == "resize") {
        out.resize = std::make_pair(static_cast<int>(e.x), static_cast<int>(e.y));
    } else if (e.kind == "quit") {
        // Quitting sets a flag but does not end the loop in Apply, so later events due in the same
        // frame still run.
        out.quit = true;
    }
}

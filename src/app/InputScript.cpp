#include "app/InputScript.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <fstream>
#include <sstream>

namespace {
bool KeyByName(const std::string& name, KeyCode& out)
{
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
        return true;
    }
    static const std::map<std::string, KeyCode> named { { "space", KeyCode::Space }, { "escape", KeyCode::Escape },
        { "return", KeyCode::Return }, { "backspace", KeyCode::Backspace }, { "tab", KeyCode::Tab },
        { "up", KeyCode::UpArrow }, { "down", KeyCode::DownArrow }, { "left", KeyCode::LeftArrow },
        { "right", KeyCode::RightArrow } };
    auto it = named.find(name);
    if (it == named.end())
        return false;
    out = it->second;
    return true;
}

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
}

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
        long frame = 0;
        try {
            frame = std::stol(first);
        } catch (...) {
            return "line " + std::to_string(number) + ": expected a frame number, got '" + first + "'";
        }
        InputEvent e;
        e.line = number;
        if (!(words >> e.kind))
            return "line " + std::to_string(number) + ": missing event kind";
        std::string w;
        if (e.kind == "type") {
            std::getline(words, w);
            e.args.push_back(w.empty() ? w : w.substr(1));
        } else {
            while (words >> w)
                e.args.push_back(w);
        }
        float f;
        KeyCode k;
        bool ok = (e.kind == "key" && e.args.size() == 2 && KeyByName(e.args[0], k) && (e.args[1] == "down" || e.args[1] == "up"))
            || (e.kind == "pointer" && e.args.size() == 3 && Number(e.args[0], f) && Number(e.args[1], f))
            || (e.kind == "touch" && e.args.size() == 4 && Number(e.args[1], f) && Number(e.args[2], f))
            || (e.kind == "tap" && e.args.size() == 1) || e.kind == "type";
        if (!ok)
            return "line " + std::to_string(number) + ": cannot read '" + line + "'";
        events.emplace(frame, std::move(e));
    }
    return {};
}

void InputScript::Apply(long frame)
{
    auto range = events.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) {
        const InputEvent& e = it->second;
        if (e.kind == "key") {
            KeyCode k;
            KeyByName(e.args[0], k);
            Input::SetKey(k, e.args[1] == "down");
        } else if (e.kind == "pointer") {
            Vector2 p { std::stof(e.args[0]), Screen::height() - std::stof(e.args[1]) };
            Input::SetPointer(p, e.args[2] == "down" || (e.args[2] == "move" && Input::GetMouseButton(0)));
        } else if (e.kind == "touch") {
            Vector2 p { std::stof(e.args[1]), Screen::height() - std::stof(e.args[2]) };
            TouchPhase phase = e.args[3] == "began" ? TouchPhase::Began : (e.args[3] == "ended" ? TouchPhase::Ended : TouchPhase::Moved);
            Input::SetTouches({ Touch { std::stoi(e.args[0]), p, phase } });
        } else if (e.kind == "tap") {
            GameObject* target = GameObject::Find(e.args[0]);
            if (!target || !EventSystem::Tap(target))
                Log::Warn("InputScript: line {}: nothing to tap named '{}'", e.line, e.args[0]);
        } else if (e.kind == "type") {
            Input::AddText(e.args.empty() ? "" : e.args[0]);
        }
    }
}

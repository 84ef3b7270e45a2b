#include "core/GameGPS.h"

#include "core/JsonText.h"

#include "core/AES.h"
#include "core/B64X.h"
#include "core/CloudUploader.h"
#include "core/CoreEvents.h"
#include "core/Events.h"
#include "core/FloatText.h"
#include "core/Tutorial.h"

#include "platform/FloatChars.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"
#include "platform/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {
const bool registered = ProcessState::Register("GameGPS", [] { GameGPS::Reset(); });

// The plaintext carries its zero fill up to the block size; the text ends at the first of the
// trailing U+0000 characters.
std::string_view StripFill(std::string_view text)
{
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    return text;
}

// The stamp as the double it widens to, so that reading it back gives the same float exactly.
void AppendJsonNumber(std::string& out, float value)
{
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    const std::string text = FloatChars::Shortest(static_cast<double>(value));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void AppendEntry(std::string& out, const SaveData& item, bool comma)
{
    out += comma ? ",{\"Key\":" : "{\"Key\":";
    JsonText::AppendString(out, item.Key);
    out += ",\"Value\":";
    JsonText::AppendString(out, B64X::Decode(item.Value));
    out += '}';
}

// The JSON of the store's entries, kept from save to save: the entries changed since the last
// save are written afresh, the runs of those that were not are copied as they were. Entries keep
// their places until one is removed or the store is replaced, which start it over.
class EntriesJson {
public:
    void Changed(size_t position)
    {
        if (position < dirty.size())
            dirty[position] = 1;
    }
    void Forget()
    {
        text.clear();
        ends.clear();
        dirty.clear();
    }

    const std::string& Of(const std::vector<SaveData>& items)
    {
        next.clear();
        nextEnds.clear();
        next.reserve(text.size() + 256);
        for (size_t i = 0; i < items.size();) {
            if (i < ends.size() && !dirty[i]) {
                size_t j = i;
                while (j < items.size() && j < ends.size() && !dirty[j])
                    ++j;
                const size_t from = i > 0 ? ends[i - 1] : 0;
                const size_t base = next.size();
                next.append(text, from, ends[j - 1] - from);
                for (; i < j; ++i)
                    nextEnds.push_back(ends[i] - from + base);
                continue;
            }
            AppendEntry(next, items[i], i > 0);
            nextEnds.push_back(next.size());
            ++i;
        }
        text.swap(next);
        ends.swap(nextEnds);
        dirty.assign(items.size(), 0);
        return text;
    }

private:
    std::string text;
    std::string next;
    // Where each entry's text ends (an entry after the first begins with its comma).
    std::vector<size_t> ends;
    std::vector<size_t> nextEnds;
    std::vector<char> dirty;
};

EntriesJson& Entries()
{
    static EntriesJson entries;
    return entries;
}
}

void GameGPS::Reset()
{
    Entries().Forget();
    isInit = false;
    enableSavedGames = false;
    complete = nullptr;
    iAchievement = nullptr;
    achievements.clear();
    data = DataState {};
    index.clear();
    cipherProblem.clear();
    loadNotice.clear();
    hold = CloudHold::None;
    freshStart = false;
    offeredCopy.clear();
    offeredLevel = 0;
}

void GameGPS::Initialize(
    bool platformSavedGames, CompleteCallback callbackComplete, AchievementCallback callbackAchievement)
{
    if (isInit)
        return;
    enableSavedGames = platformSavedGames;
    complete = std::move(callbackComplete);
    iAchievement = std::move(callbackAchievement);
    Authenticated();
    if (complete)
        complete("Запуск без подключения к сети.");
    isInit = true;
}

void GameGPS::Authenticated()
{
    auto& prefs = Platform::Prefs();
    // Only the profile and the account are told about: the other entries are kept copies.
    if (const PreferencesDamage* damage = prefs.Damage()) {
        const std::string where = damage->setAsideAs.empty()
            ? std::string(" It could not be moved aside, so nothing can be saved until it is replaced.")
            : " It is kept as " + std::filesystem::path(damage->setAsideAs).filename().string() + ".";
        if (damage->Recovered(ProfileKey)) {
            loadNotice = "The save file was damaged; your progress was recovered from it." + where;
        } else {
            loadNotice = "The save file was damaged and your progress could not be read from it, so the game "
                         "starts anew."
                + where + " Sign in to bring back the cloud copy of your progress.";
            HoldCloud(CloudHold::LostProfile, "the save file was damaged");
            freshStart = true;
        }
        if (!damage->Recovered(AccountEntry) && !damage->lost.empty())
            loadNotice += " You may have to sign in again.";
    }
    std::string blob = prefs.GetString(ProfileKey);
    if (blob.empty()) {
        freshStart = true;
        // An account known from an earlier start may have a copy that this empty store would
        // replace; a new player's first account is compared when it signs in.
        if (hold == CloudHold::None && prefs.HasKey(AccountEntry))
            HoldCloud(CloudHold::FreshStore, "this device has no saved progress, but an account is stored");
        return;
    }
    DataState loaded;
    std::string error;
    if (!ReadBlob(blob, loaded, error)) {
        KeepCorruptProfile(blob);
        Log::Error(
            "GameGPS: the profile cannot be read ({}); it is kept aside beside the preferences and the game "
            "starts with an empty store",
            error);
        loadNotice = "Your saved progress could not be read, so the game starts anew. The unreadable copy is "
                     "kept on this device. Sign in to bring back the cloud copy of your progress.";
        HoldCloud(CloudHold::LostProfile, "the profile could not be read");
        freshStart = true;
        SetData(DataState {});
        return;
    }
    SetData(std::move(loaded));
}

void GameGPS::HoldCloud(CloudHold reason, const std::string& why)
{
    hold = reason;
    Log::Info("GameGPS: the cloud copy is held until a sign-in shows the account's copy: {}", why);
}

std::string GameGPS::KeepAside(const std::string& family, const std::string& value)
{
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? family : family + std::to_string(n);
        const SaveData* kept = Find(name);
        if (!kept) {
            SetString(name, value);
            return name;
        }
        if (B64X::Decode(kept->Value) == value)
            return name;
    }
}

std::string GameGPS::SaveProblem()
{
    if (!cipherProblem.empty())
        return cipherProblem;
    return Platform::Prefs().WriteProblem();
}

bool GameGPS::AdoptOfferedCopy()
{
    DataState copy;
    std::string error;
    if (offeredCopy.empty() || !ReadBlob(offeredCopy, copy, error)) {
        Log::Error(
            "GameGPS: the offered cloud copy cannot be read ({}); this device's progress is kept", error);
        Settle("the offered copy cannot be read");
        return false;
    }
    Log::Info("GameGPS: the player chose the account's cloud copy (stamp {})", copy.realtimeSinceStartup);
    SetData(std::move(copy));
    Settle({});
    return true;
}

void GameGPS::KeepThisDevicesProgress()
{
    Settle("this device's progress is kept; it replaces the account's cloud copy at the next upload");
}

void GameGPS::NewAccount()
{
    Settle("a new account has no cloud copy");
}

void GameGPS::Settle(const std::string& why)
{
    if (hold != CloudHold::None && !why.empty())
        Log::Info("GameGPS: the cloud copy goes up again: {}", why);
    hold = CloudHold::None;
    freshStart = false;
    offeredCopy.clear();
}

void GameGPS::KeepCorruptProfile(const std::string& blob)
{
    // A copy kept aside earlier is never replaced: a second unreadable profile goes to the next
    // free name ("profileCorrupt1", ...). The same blob seen again is already safe.
    auto& prefs = Platform::Prefs();
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? std::string(CorruptKey) : CorruptKey + std::to_string(n);
        auto kept = prefs.Get(name);
        if (!kept) {
            prefs.Set(name, blob);
            return;
        }
        if (*kept == blob)
            return;
    }
}

void GameGPS::SetData(DataState state)
{
    data.realtimeSinceStartup = state.realtimeSinceStartup;
    Entries().Forget();
    data.items.clear();
    index.clear();
    data.items.reserve(state.items.size());
    for (auto& item : state.items) {
        if (item.Key.empty()) {
            Log::Warn("GameGPS: an entry without a key is dropped");
            continue;
        }
        if (index.count(item.Key)) {
            // Lookups always found the first entry of a key, so the later ones were never seen.
            Log::Warn("GameGPS: a second entry of key \"{}\" is dropped", item.Key);
            continue;
        }
        index.emplace(item.Key, data.items.size());
        data.items.push_back({ std::move(item.Key), B64X::Encode(item.Value) });
    }
}

const SaveData* GameGPS::Find(const std::string& name)
{
    auto found = index.find(name);
    return found == index.end() ? nullptr : &data.items[found->second];
}

void GameGPS::ReplaceItem(const std::string& name, const std::string& item)
{
    auto found = index.find(name);
    if (found != index.end()) {
        data.items[found->second].Value = B64X::Encode(item);
        Entries().Changed(found->second);
        return;
    }
    index.emplace(name, data.items.size());
    data.items.push_back({ name, B64X::Encode(item) });
}

bool GameGPS::HasKey(const std::string& name)
{
    return !name.empty() && Find(name) != nullptr;
}

void GameGPS::DeleteKey(const std::string& name)
{
    if (name.empty())
        return;
    auto found = index.find(name);
    if (found == index.end())
        return;
    size_t position = found->second;
    Entries().Forget();
    index.erase(found);
    data.items.erase(data.items.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [key, at] : index)
        if (at > position)
            --at;
}

void GameGPS::SetInt(const std::string& name, int val)
{
    if (!name.empty())
        ReplaceItem(name, FloatText::FormatInt(val));
}

void GameGPS::SetFloat(const std::string& name, float val)
{
    if (!name.empty())
        ReplaceItem(name, FloatText::Format(val));
}

void GameGPS::SetBool(const std::string& name, bool val)
{
    if (!name.empty())
        ReplaceItem(name, val ? "1" : "0");
}

void GameGPS::SetString(const std::string& name, const std::string& val)
{
    if (!name.empty())
        ReplaceItem(name, val);
}

int GameGPS::GetInt(const std::string& name, int defaultValue)
{
    if (name.empty())
        return defaultValue;
    const SaveData* item = Find(name);
    return item ? intParse(B64X::Decode(item->Value)) : defaultValue;
}

float GameGPS::GetFloat(const std::string& name, float defaultValue)
{
    if (name.empty())
        return defaultValue;
    const SaveData* item = Find(name);
    return item ? floatParse(B64X::Decode(item->Value)) : defaultValue;
}

bool GameGPS::GetBool(const std::string& name, bool defaultValue)
{
    if (name.empty())
        return defaultValue;
    const SaveData* item = Find(name);
    return item ? B64X::Decode(item->Value) == "1" : defaultValue;
}

std::string GameGPS::GetString(const std::string& name, const std::string& defaultValue)
{
    if (name.empty())
        return defaultValue;
    const SaveData* item = Find(name);
    return item ? std::string(B64X::Decode(item->Value)) : defaultValue;
}

int GameGPS::intParse(std::string_view val)
{
    return FloatText::ParseInt(val).value_or(0);
}

float GameGPS::floatParse(std::string_view val)
{
    return FloatText::Parse(val).value_or(0.0f);
}

void GameGPS::Save()
{
    if (!Tutorial::isOverTut)
        return;
    // The stamp is the copy's version: the whole time since start is added at every save, so it
    // only grows and a newer copy always carries the larger stamp.
    data.realtimeSinceStartup += Time::realtimeSinceStartup();
    std::string blob = BuildBlob(data);
    // The JSON text is never empty, so an empty blob means the cipher failed.
    if (blob.empty()) {
        Log::Error("GameGPS: the profile was not written: it could not be enciphered");
        cipherProblem = "the profile cannot be enciphered (see the cipher settings)";
        return;
    }
    cipherProblem.clear();
    Platform::Prefs().Store(ProfileKey, std::move(blob));
    Events::Publish(ProfileSaved {});
}

void GameGPS::CloudSaveRead(const std::string& json)
{
    DataState copy;
    std::string error;
    if (json.empty()) {
        Settle("the account has no cloud copy");
        return;
    }
    if (!ReadBlob(json, copy, error)) {
        Log::Error("GameGPS: the cloud copy cannot be read ({}); the local store is kept", error);
        Settle("the account's copy cannot be read");
        return;
    }
    const bool newer = copy.realtimeSinceStartup > data.realtimeSinceStartup;
    // The stamp of a store that began empty says nothing about which progress is the player's:
    // only a plainly newer copy is taken as it is, and a profile that was lost takes none
    // without the player's word.
    if (hold == CloudHold::LostProfile || (freshStart && !newer)) {
        if (hold == CloudHold::None)
            hold = CloudHold::FreshStore;
        offeredCopy = json;
        auto level = std::find_if(
            copy.items.begin(), copy.items.end(), [](const SaveData& i) { return i.Key == "lvlMax"; });
        offeredLevel = level == copy.items.end() ? 1 : intParse(level->Value);
        Log::Info("GameGPS: the account's cloud copy (stamp {}, level {}) waits for the player's choice",
            copy.realtimeSinceStartup, offeredLevel);
        return;
    }
    Settle(newer ? "the account's newer copy is taken" : "");
    if (newer)
        SetData(std::move(copy));
}

void GameGPS::SetCloudUploader(CloudUploader* uploader)
{
    cloudUploader = uploader;
}

void GameGPS::CloudSaveWrite(std::function<void()> cb)
{
    if (!cloudUploader || !cloudUploader->CanUpload()) {
        if (cb)
            cb();
        return;
    }
    if (hold != CloudHold::None) {
        // The game goes on as after an upload; the account's copy stays as it is.
        Log::Warn(
            "GameGPS: the cloud copy is not sent: this device's progress has not been compared with the "
            "account's copy yet");
        if (cb)
            cb();
        return;
    }
    data.realtimeSinceStartup += Time::realtimeSinceStartup();
    std::string blob = BuildBlob(data);
    if (blob.empty()) {
        // An empty copy would replace the account's good one on the server.
        Log::Error("GameGPS: the cloud copy was not sent: it could not be enciphered");
        return;
    }
    cloudUploader->Upload(blob, [cb = std::move(cb)] {
        if (cb)
            cb();
    });
}

std::string GameGPS::ToJson(const DataState& state)
{
    std::string out;
    AppendJson(out, state);
    return out;
}

void GameGPS::AppendJson(std::string& out, const DataState& state)
{
    // Written directly rather than through a JSON tree: a save serialises the whole store, and a
    // tree of a few hundred small objects costs several times the cipher's own work.
    out += "{\"realtimeSinceStartup\":";
    AppendJsonNumber(out, state.realtimeSinceStartup);
    out += ",\"items\":[";
    if (&state == &data) {
        out += Entries().Of(data.items);
    } else {
        size_t size = 64;
        for (const auto& item : state.items)
            size += item.Key.size() + item.Value.size() + 24;
        out.reserve(out.size() + size + size / 8);
        for (size_t i = 0; i < state.items.size(); ++i)
            AppendEntry(out, state.items[i], i > 0);
    }
    out += "]}";
}

bool GameGPS::FromJson(std::string_view text, DataState& out, std::string& error)
{
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON text";
        return false;
    }
    if (!root.is_object()) {
        error = "the JSON root is not an object";
        return false;
    }
    DataState state;
    if (auto stamp = root.find("realtimeSinceStartup"); stamp != root.end()) {
        if (!stamp->is_number()) {
            error = "\"realtimeSinceStartup\" is not a number";
            return false;
        }
        double value = stamp->get<double>();
        if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
            error = "\"realtimeSinceStartup\" is out of range";
            return false;
        }
        state.realtimeSinceStartup = static_cast<float>(value);
    }
    if (auto items = root.find("items"); items != root.end() && !items->is_null()) {
        if (!items->is_array()) {
            error = "\"items\" is not a list";
            return false;
        }
        state.items.reserve(items->size());
        for (const auto& entry : *items) {
            if (!entry.is_object()) {
                error = "an entry of \"items\" is not an object";
                return false;
            }
            SaveData item;
            for (auto [member, target] :
                { std::pair { "Key", &item.Key }, std::pair { "Value", &item.Value } }) {
                auto field = entry.find(member);
                if (field == entry.end() || field->is_null())
                    continue;
                if (!field->is_string()) {
                    error = std::string("an entry's \"") + member + "\" is not a string";
                    return false;
                }
                *target = field->get<std::string>();
            }
            state.items.push_back(std::move(item));
        }
    }
    out = std::move(state);
    return true;
}

std::string GameGPS::BuildBlob(const DataState& state)
{
    // The plaintext is only a step on the way to the blob; its buffer is kept from save to save.
    static std::string json;
    json.clear();
    AppendJson(json, state);
    return AES::Encrypt(json, Settings::Current().cipherPassword);
}

bool GameGPS::ReadBlob(std::string_view blob, DataState& out, std::string& error)
{
    auto plain = AES::Decrypt(blob, Settings::Current().cipherPassword);
    if (!plain.ok) {
        error = plain.error;
        return false;
    }
    return FromJson(StripFill(plain.text), out, error);
}

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One entry of the store.
struct SaveData {
    std::string Key;
    std::string Value;
};

// The serialised root of the store. `items` keeps the order of first writes: that order is the
// profile's JSON order and is kept through every rewrite of a value.
struct DataState {
    float realtimeSinceStartup { 0 };
    std::vector<SaveData> items;
};

// A platform achievement as the platform-services hooks hand it over; nothing in this build
// produces one, the type only gives `Initialize` its callback shape.
struct Achievement {
    std::string id;
    bool completed { false };
};

// The game's only persistence channel: a process-wide store of string values under string keys,
// kept enciphered as the "profile" preferences entry and as the account's cloud copy.
class GameGPS {
public:
    using CompleteCallback = std::function<void(const std::string&)>;
    using AchievementCallback = std::function<void(const std::vector<Achievement>&)>;

    static constexpr const char* ProfileKey = "profile";
    // A profile that cannot be read is moved here before the game starts with an empty store.
    static constexpr const char* CorruptKey = "profileCorrupt";

    static inline bool isInit { false };
    static inline bool enableSavedGames { false };
    static inline CompleteCallback complete;
    static inline AchievementCallback iAchievement;
    static inline std::vector<Achievement> achievements;

    // Once per process: loads the profile and reports "Запуск без подключения к сети.".
    static void Initialize(
        bool platformSavedGames, CompleteCallback callbackComplete, AchievementCallback callbackAchievement);

    static bool HasKey(const std::string& name);
    static void DeleteKey(const std::string& name);

    static void SetInt(const std::string& name, int val);
    static void SetFloat(const std::string& name, float val);
    static void SetBool(const std::string& name, bool val);
    static void SetString(const std::string& name, const std::string& val);

    // A value that does not parse as the asked type reads as 0, not as the default.
    static int GetInt(const std::string& name, int defaultValue = 0);
    static float GetFloat(const std::string& name, float defaultValue = 0);
    static bool GetBool(const std::string& name, bool defaultValue = false);
    static std::string GetString(const std::string& name, const std::string& defaultValue = "");

    // Writes the profile (skipped until the hub tutorial is over).
    static void Save();
    // Adopts a downloaded copy when its save stamp is newer than ours.
    static void CloudSaveRead(const std::string& json);
    // Uploads the store through the account model; `cb` runs when the upload is accepted, or at
    // once without a signed-in account.
    static void CloudSaveWrite(std::function<void()> cb);

    static int intParse(std::string_view val);
    static float floatParse(std::string_view val);

    static const DataState& Data() { return data; }
    // Replaces the whole store (a load, an adopted copy, a tool); keys are made unique.
    static void SetData(DataState state);

    // The profile's JSON text and blob, with the cipher password of the settings.
    static std::string ToJson(const DataState& state);
    static bool FromJson(std::string_view text, DataState& out, std::string& error);
    static std::string BuildBlob(const DataState& state);
    static bool ReadBlob(std::string_view blob, DataState& out, std::string& error);

    // Back to the state of a fresh process.
    static void Reset();

private:
    static void Authenticated();
    static void KeepCorruptProfile(const std::string& blob);
    static void AppendJson(std::string& out, const DataState& state);
    static void ReplaceItem(const std::string& name, const std::string& item);
    static const SaveData* Find(const std::string& name);

    static inline DataState data;
    // Position of each key in data.items, so that a lookup does not scan the list.
    static inline std::unordered_map<std::string, size_t> index;
};

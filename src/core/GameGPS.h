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

class CloudUploader;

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
    // The account model's preferences entry of the signed-in user (online/PlayerDataModel's
    // userIdKey): when it is there at start, an account from an earlier start is known.
    static constexpr const char* AccountEntry = "userID";

    // Why the account's cloud copy is not uploaded over: the profile this device started with
    // cannot be compared with it. A fresh store (a new device or a lost profile) could carry a
    // larger save stamp than the account's real progress; it waits until a sign-in shows the
    // account's copy, and, unless that copy is plainly newer, until the player has chosen.
    enum class CloudHold { None, FreshStore, LostProfile };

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
    // Uploads the store through the installed uploader (the account model); `cb` runs when the
    // upload is accepted, or at once without a signed-in account (or without an account model).
    static void CloudSaveWrite(std::function<void()> cb);
    // The account model installs itself when it is first made; a restart keeps the uploader.
    static void SetCloudUploader(CloudUploader* uploader);

    // Keeps a value that cannot be read under the next free store key of a family ("InventoryCorrupt",
    // "InventoryCorrupt1", ...), so that a later one never replaces an earlier one; returns the
    // key it is kept under.
    static std::string KeepAside(const std::string& family, const std::string& value);

    // Why the newest progress is not on the device's storage, in words for the player; empty
    // while every save has reached it (or is on its way there).
    static std::string SaveProblem();
    // What the player must be told about the profile this start found, until they dismiss it.
    static const std::string& LoadNotice() { return loadNotice; }
    static void DismissLoadNotice() { loadNotice.clear(); }

    static CloudHold cloudHold() { return hold; }
    // The account's cloud copy a sign-in brought, waiting for the player to choose between it
    // and this device's progress; empty when there is no choice to make.
    static const std::string& OfferedCopy() { return offeredCopy; }
    // The highest unlocked level of the offered copy, for the player to tell the two apart.
    static int OfferedLevel() { return offeredLevel; }
    // The player's choice: the cloud copy replaces the store, or this device's progress is kept
    // and goes up as the account's copy from the next upload on.
    static bool AdoptOfferedCopy();
    static void KeepThisDevicesProgress();
    // A new account has no cloud copy that an upload could replace.
    static void NewAccount();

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

    static void HoldCloud(CloudHold reason, const std::string& why);
    // The account's copy and the store are settled: uploads go again.
    static void Settle(const std::string& why);

    static inline DataState data;
    static inline std::string cipherProblem;
    static inline std::string loadNotice;
    static inline CloudHold hold { CloudHold::None };
    // The store began empty in this process (no profile, or one that could not be read) and has
    // not been compared with an account's copy since.
    static inline bool freshStart { false };
    static inline std::string offeredCopy;
    static inline int offeredLevel { 0 };
    // Position of each key in data.items, so that a lookup does not scan the list.
    static inline std::unordered_map<std::string, size_t> index;
    static inline CloudUploader* cloudUploader { nullptr };
};

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum ClassChar : int32_t;

// The player's basic attack and ten skills as a designer tunes them (data/skills.json). The
// skill manager's tables start from it, and the boss resistances follow its kinds.
//
// Keys:
//   buttons        five skill ids: the attack buttons of a new profile (button 0 is the basic
//                  attack's; 0 in buttons 1 to 4 leaves the button empty)
//   directedAnger  {seconds, boost}: how long Directed Anger lasts, and what the basic
//                  attack's power is multiplied by while it does
//   skills         eleven entries, "id" 0 to 10 in order, each with:
//     name, description  a text for every class, or an object of texts by class ("Warrior",
//                  "Archer"; a class not named keeps the text it had). Before a class is known
//                  the Warrior's is shown. In a description "{power}" stands for the power in
//                  the compact number form and "{cooldown}" for the cooldown with two decimals.
//     cooldown     seconds between two casts
//     power        the base power: damage, or seconds for Stun, Sprint and Protection
//     grows        optional list of {stat, divide | times}: in this order, the power gains the
//                  statistic ("strength", "defence", "agility", "intellect") divided by divide
//                  or multiplied by times
//     angerBoost   optional: while Directed Anger lasts the power is multiplied by its boost
//     powerOf      optional {skill, times}: the power is that skill's power times times (a
//                  skill listed before this one)
//     needLevel    the level the skill screen names as its requirement
//     unlockLevel  optional: the highest stage level from which the skill is in the unlock
//                  list (0: from the start); the list orders the skills by it, then by id.
//                  Without it the skill is never listed (the basic attack).
//     kind         optional "Phys", "Magic" or "Poison": the boss resistance that meets it
// "about" is for the designer and is not read.
class SkillTable {
public:
    static constexpr int SkillCount = 11;
    static constexpr int SlotCount = 5;

    enum class Stat { Strength, Defence, Agility, Intellect };
    // The statistics a power grows with, as the skill manager sums them from the equipment.
    struct Stats {
        float strength { 0 };
        float defence { 0 };
        float agility { 0 };
        float intellect { 0 };
    };
    struct Growth {
        Stat stat { Stat::Strength };
        bool divide { false };
        float by { 1 };
    };
    // A text shown for every class, or one per class.
    struct ClassText {
        std::string all;
        std::map<int, std::string> byClass;
        bool perClass() const { return !byClass.empty(); }
        // The text of a class; nullptr where the class keeps what it had.
        const std::string* For(ClassChar cls) const;
        // The text before a class is known.
        const std::string& First() const;
    };
    struct Skill {
        ClassText name;
        ClassText description;
        float cooldown { 0 };
        float power { 0 };
        std::vector<Growth> grows;
        bool angerBoost { false };
        // The skill whose power this one shows, -1 for its own.
        int powerOfSkill { -1 };
        float powerOfTimes { 1 };
        int needLevel { 0 };
        // -1: never in the unlock list.
        int unlockLevel { -1 };
        std::string kind;
    };

    std::array<Skill, SkillCount> skills {};
    std::array<int, SlotCount> buttons {};
    float angerSeconds { 0 };
    float angerBoost { 1 };

    // The tables the skill manager starts from.
    std::array<std::string, SkillCount> Names() const;
    std::array<float, SkillCount> Cooldowns() const;
    std::array<float, SkillCount> BasePowers() const;
    std::array<int, SkillCount> NeedLevels() const;
    // The unlock list of a new profile: the skills open from the start at their positions.
    std::array<int, SkillCount> OpenFromStart() const;
    // Writes the skills unlocked at lvlMax into their positions; other positions keep theirs.
    void Unlock(int lvlMax, std::array<int, SkillCount>& open) const;
    // Every skill's power from base powers (BasePowers() or a live copy of them) for the
    // statistics; `anger` is the basic attack's multiplier at this moment.
    std::array<float, SkillCount> Powers(
        const std::array<float, SkillCount>& base, const Stats& stats, float anger) const;
    // A skill's description for a power and cooldown (its "{power}" and "{cooldown}" filled in).
    static std::string Fill(const std::string& description, const std::string& power, float cooldown);
    // The boss resistance kind a skill meets (0 magic, 1 physical, 2 poison), -1 for none.
    int ResistanceOf(int skill) const;

    // Reads data/skills.json into `out`; false with "<file>: <key path>: <what is wrong>" in
    // `error` when it does not read, and `out` left as it was.
    static bool FromJson(std::string_view text, SkillTable& out, std::string& error);
    // The game's table (the embedded file), read once; empty, with a log line, if it does not
    // read.
    static const SkillTable& Main();
};

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// How strong the enemies of a stage level are (data/enemylevels.json): one table that both the
// enemy's statistics roll and the stage panel's preview read.
//
// Keys: "bands", a list of bands, lowest levels first. Each band:
//   toLevel        whole number, the last stage level of the band; every band but the last has
//                  one, rising from band to band, and the last holds every level above
//   damage, health two whole numbers [low, high]: the roll draws from low up to, not including,
//                  high (health at least 1, damage at least 0, high above low)
//   damageGrowth, healthGrowth   {factor, plusOneEvery}: the roll is multiplied once per stage
//                  level by factor + (level div plusOneEvery), plusOneEvery 0 adding nothing
//   bossDamage, bossHealth       what a boss multiplies its rolled damage and health by
// Every key of a band is required. "about" is for the designer and is not read.
class EnemyLevels {
public:
    struct Range {
        int low { 0 };
        int high { 0 };
    };
    struct Growth {
        float factor { 1 };
        int plusOneEvery { 0 };
        // The factor of one multiplication at stage level L.
        float At(int L) const;
    };
    struct Band {
        // The band's last level; the last band has none.
        bool bounded { false };
        int toLevel { 0 };
        Range damage;
        Range health;
        Growth damageGrowth;
        Growth healthGrowth;
        float bossDamage { 1 };
        float bossHealth { 1 };
    };

    std::vector<Band> bands;

    // The band of a stage level: the first whose toLevel is not below it, else the last. A
    // table without bands (one that did not read) gives a band that rolls nothing.
    const Band& At(int level) const;
    // The preview of a level without randomness: maximum health, minimum health, maximum
    // damage, minimum damage (the upper bounds are the roll's exclusive ones), grown `level`
    // times.
    std::array<float, 4> Preview(int level) const;

    // Reads data/enemylevels.json into `out`; false with "<file>: <key path>: <what is wrong>"
    // in `error` when it does not read, and `out` left as it was.
    static bool FromJson(std::string_view text, EnemyLevels& out, std::string& error);
    // The game's table (the embedded file), read once; empty, with a log line, if it does not
    // read.
    static const EnemyLevels& Main();
};

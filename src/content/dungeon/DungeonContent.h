#pragma once

#include <functional>
#include <string>
#include <vector>

class DungeonBuilder;
class GameObject;
class StagePopulator;

// The dungeon's scene content: the tile templates of the six themes, the objects scattered over
// the rooms, the enemy spawner, and the stage scene's builder and population objects.
class DungeonContent {
public:
    // Template names. Tiles and stage objects are named after the population field that holds
    // them: "Dungeon/" + field.
    static inline const std::string kPrefix { "Dungeon/" };
    static inline const std::string kDoor { "Dungeon/door" };
    static inline const std::string kStartPoint { "Dungeon/startPoint" };
    static inline const std::string kChest { "Dungeon/chest" };
    static inline const std::string kBarrel { "Dungeon/animBarrel" };
    static inline const std::string kCrystal { "Dungeon/crystal" };
    static inline const std::string kCoin { "Dungeon/coin" };
    static inline const std::string kSnow { "Dungeon/snow" };
    static inline const std::string kGoblinObj { "Dungeon/goblinObj" };
    static inline const std::string kDecoration { "Dungeon/decoration" };
    static inline const std::string kWallDecoration { "Dungeon/wallDecoration" };
    // The combat content's portal.
    static inline const std::string kPortal { "Stage/Portal" };
    // Every template under this prefix is an enemy kind the stage may choose.
    static inline const std::string kEnemyPrefix { "Enemy/" };

    // Floor, corridor wall, room wall and corner template names of each theme.
    struct Theme {
        std::string floor;
        std::string corridorWall;
        std::string roomWall;
        std::string corner;
    };
    static const std::vector<Theme>& Themes();
    // Every tile template name, once each.
    static std::vector<std::string> TileTemplates();

    // The enemy kinds found among the templates (the battle content registers them).
    static std::vector<std::string> EnemyKinds();

    // Adds a step to one of the templates above, run after the template's own build: other
    // subsystems put their behaviours on the dungeon's objects this way (the chest's pickup
    // script, say) without a second template of the same name.
    static void Extend(const std::string& templateName, std::function<void(GameObject&)> step);

    // Registers the templates and the sprite painter (idempotent).
    static void RegisterTemplates();
    // Creates the stage scene's dungeon objects: the enemy kinds, the portal point, the builder
    // and the population, wired to each other. The population starts nothing by itself.
    static StagePopulator* BuildStageObjects();
};

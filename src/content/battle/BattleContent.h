#pragma once

#include <string>
#include <vector>

class GameObject;

// The battle scene's content: the player and enemy templates, the health bar, the skills'
// spell objects, the enemy bolts, the impact effects, the portal; and the scene objects: the
// camera, the skill manager, the stage controller, the attack bar, the joystick and the stage
// panels.
class BattleContent {
public:
    static inline const std::string kPlayer { "Player" };
    static inline const std::string kHPBar { "Battle/HPBar" };
    static inline const std::string kArrow { "Battle/Arrow" };
    static inline const std::string kPortal { "Stage/Portal" };
    static inline const std::string kEnemyPrefix { "Enemy/" };
    // Spell templates in the order of ActiveSpellManager::Spell.
    static const std::vector<std::string>& SpellTemplates();
    static const std::vector<std::string>& BoltTemplates();
    static const std::vector<std::string>& ImpactTemplates();
    static std::vector<std::string> EnemyTemplates();

    static void RegisterTemplates();
    // The battle's objects, added to "SampleScene" after its base objects.
    static void BuildBattle();
    // The skill tables' owner in the hub, for the skill screen and the character sheet.
    static void BuildHub();
    // Gives the stage controller the potion button that the items' panels built, for it to show
    // on normal stages only.
    static void ConnectPotionButton();
};

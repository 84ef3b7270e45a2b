#pragma once

class CharStats;
class GearUpgrade;
class PanelAboutBoss;
class PanelArena;
class PanelCraft;
class PanelDisassemble;
class PanelModifiers;
class PanelNewItem;
class PanelSelectDiff;
class Quests;
class SkillsPanel;

// The hub's progression panels and their wiring. Each panel's component sits on an object that
// stays active (so that its frame update runs); the panel it shows and hides is its child
// "Panel". Objects under the scene's "Canvas":
//   Progression/Craft, Upgrade, Character, Skills, Quests, Stages, Arena, AboutBoss, Modifiers,
//   NewItem, Disassemble
// The hub menu's buttons (HubMenu/BtnCraft, BtnUpgrade, BtnCharacter, BtnSkills, BtnQuests,
// BtnPlay, BtnArena) are pointed at the panels' OpenPanel operations.
class ProgressionContent {
public:
    struct Built {
        PanelCraft* craft { nullptr };
        GearUpgrade* upgrade { nullptr };
        CharStats* character { nullptr };
        SkillsPanel* skills { nullptr };
        Quests* quests { nullptr };
        PanelSelectDiff* stages { nullptr };
        PanelArena* arena { nullptr };
        PanelAboutBoss* aboutBoss { nullptr };
        PanelModifiers* modifiers { nullptr };
        PanelNewItem* newItem { nullptr };
        PanelDisassemble* disassemble { nullptr };
    };

    // Builds the panels into the current scene (a builder step of "Hub").
    static Built Build();
    // Points the stage panel at the hub's account window, which the online content builds after
    // the panels (a later builder step of "Hub").
    static void ConnectAccountWindow();
    // Installs the boss table and the progression numbers.
    static void InstallData();

private:
    // The references each panel cannot do without, checked once they are built.
    static void Check(const Built& built);
};

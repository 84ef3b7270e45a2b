#pragma once

#include "platform/Rendering.h"

#include <array>
#include <functional>
#include <string>

class GameObject;

// What the hub's progression panels need from classes of other folders that may not be in the
// build yet: the account window, the enemy preview text, the equipment store and the bag, the
// HUD's skill slot buttons and the skill tables. The content wires each hook once its class is
// there; an unwired hook logs what it could not do (once per name) and falls back to a harmless
// answer, so that the panels can be built and tested on their own.
class ProgressionLinks {
public:
    // UIWindowAccount.OpenPanel: the account window, shown instead of the stage panel.
    static inline std::function<void()> openAccountWindow;
    // CombatUnit.GetDamage(lvl): the enemy preview text of a stage level.
    static inline std::function<std::string(int)> levelInfo;
    // InventoryShop.GetEquip(base identifier, level, type, subtype).
    static inline std::function<void(const std::string&, int, const std::string&, const std::string&)>
        getEquip;
    // InventoryShop.nameItem and spriteItem: display name and icon of the last won variant.
    static inline std::function<std::string()> wonItemName;
    static inline std::function<Sprite()> wonItemSprite;
    // Inventory.Show(isUpgrade), Inventory.Hide() and Inventory.UseItem(item, count).
    static inline std::function<void(bool)> showBag;
    static inline std::function<void()> hideBag;
    static inline std::function<void(const std::string&, int)> useItem;
    // InventoryShop.Disassemble: the disassembly confirmation's accept button.
    static inline std::function<void()> disassemble;
    // AttackButtons.GetIcon() and AttackButtons.LerpBG(id) (1 starts the slot pulse, 0 stops it).
    static inline std::function<void()> refreshSlotIcons;
    static inline std::function<void(int)> pulseSlots;

    // The skill tables of ActiveSpellManager: skillId (five slots), skillOpen (panel position to
    // skill id, 0 while locked), lvlSpell, nameSkill, descrSkill and needLvlForSpell by skill id,
    // damageSpell by skill id, and GetInfoSkill() that refreshes names and descriptions.
    static inline std::function<int(int slot)> skillSlot;
    static inline std::function<void(int slot, int id)> setSkillSlot;
    static inline std::function<int(int position)> skillOpen;
    static inline std::function<int(int id)> skillLevel;
    static inline std::function<std::string(int id)> skillName;
    static inline std::function<std::string(int id)> skillDescr;
    static inline std::function<int(int id)> skillNeedLvl;
    static inline std::function<float(int id)> skillDamage;
    static inline std::function<void()> getInfoSkill;
    // ActiveSpellManager's mainDamage, mainDef, mainAgility, mainIntellect, and diffDef.
    static inline std::function<std::array<float, 4>()> mainStats;
    static inline std::function<float()> diffDef;
    // The player unit's StartHealth (also asked with no unit: the scene may have none, as the
    // hub before the hero stands in it) and curClass (ClassChar: 0 Warrior, 1 Mage, 2 Archer).
    static inline std::function<float(GameObject* unit)> startHealth;
    static inline std::function<int(GameObject& unit)> classOf;
    // The equipment screen's four slot pictures: helmet, armour, shield, weapon.
    static inline std::function<std::array<Sprite, 4>()> equipSlotSprites;

    static constexpr int SkillCount = 11;
    static constexpr int SlotCount = 5;

    static void OpenAccountWindow();
    static std::string LevelInfo(int lvl);
    static void GetEquip(
        const std::string& name, int lvl, const std::string& type, const std::string& subtype);
    static std::string WonItemName();
    static Sprite WonItemSprite();
    static void ShowBag(bool isUpgrade);
    static void HideBag();
    static void UseItem(const std::string& item, int count);
    static void Disassemble();
    static void RefreshSlotIcons();
    static void PulseSlots(int id);

    static int SkillSlot(int slot);
    static void SetSkillSlot(int slot, int id);
    static int SkillOpen(int position);
    static int SkillLevel(int id);
    static std::string SkillName(int id);
    static std::string SkillDescr(int id);
    static int SkillNeedLvl(int id);
    static float SkillDamage(int id);
    static void GetInfoSkill();
    static std::array<float, 4> MainStats();
    static float DiffDef();
    static float StartHealth(GameObject* unit);
    static int ClassOf(GameObject* unit);
    static std::array<Sprite, 4> EquipSlotSprites();

    // The hub's alert line and the sound table, both silent when the scene has none.
    static void Alert(const std::string& text);
    static void PlaySound(int id);
    // Uploads the cloud copy of the profile without a completion action.
    static void CloudSave();
};

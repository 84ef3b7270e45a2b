/*
 * Checks the skill panel against a known unlock table: which skill an entry shows, how a chosen
 * skill reaches a slot and when the marker for a new skill goes away. The static arrays of
 * ActiveSpellManager are the shared state, read by the panel and changed when an appointment
 * finishes. Control runs from an entry click through a frame, the Appoint click and a slot press.
 * Entries follow the unlock order, so a position and a skill id differ once skills open out of
 * order. The last fixture uses the game's installed tables instead.
 */
#include "ProgressionFixture.h"
#include "core/GameState.h"

#include "combat/ActiveSpellManager.h"
#include "content/progression/ProgressionContent.h"
#include "core/UIScript.h"
#include "progression/SkillButtonChooseHelper.h"
#include "progression/SkillIdSet.h"
#include "progression/SkillsPanel.h"

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// The skill manager's tables set by the test: the fresh profile's slots and the unlock order
// (skill 3 after stage 1, skill 2 after stage 3).
class SkillsPanelTest : public ProgressionFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it installs the game's data; the slots, names and levels
        // written afterwards are the ones the tests see.
        ProgressionFixture::SetUp();
        slots = { 0, 1, 0, 0, 0 };
        for (int id = 0; id < ActiveSpellManager::SkillCount; ++id)
            ActiveSpellManager::nameSkill[static_cast<size_t>(id)] = "Skill" + std::to_string(id);
        ActiveSpellManager::needLvlForSpell = need;
    }

    // The unlock table as the test sets it; the panel's own refresh only adds what the highest
    // level (1 here) opens, which is skill 1.
    SkillsPanel* MakePanel()
    {
        // Hands over the table as it is now, so a test has to edit open before it calls MakePanel.
        ActiveSpellManager::skillOpen = open;
        GameObject* holder = GameObject::Create("Skills");
        holder->SetActive(false);
        // The component sits on the holder and not on Panel, so it still gets frames while Panel
        // is hidden; clearing the selection depends on that.
        auto* s = holder->AddComponent<SkillsPanel>();
        s->Panel = GameObject::Create("Panel", holder);
        for (size_t i = 0; i < SkillsPanel::Entries; ++i) {
            GameObject* entry = GameObject::Create("Entry" + std::to_string(i), s->Panel);
            auto* set = entry->AddComponent<SkillIdSet>();
            set->btn = entry->AddComponent<Button>();
            set->btn->onClick.AddListener([set] { set->SetIdSkill(); });
            set->Notif = GameObject::Create("Notif", entry);
            // Starts hidden, so a marker seen later was raised by the panel.
            set->Notif->SetActive(false);
            s->SkillObj[i] = set;
            s->nameSkill[i] = GameObject::Create("Name", entry)->AddComponent<Text>();
            s->textLvl[i] = GameObject::Create("Level", entry)->AddComponent<Text>();
            s->iconSkill[i] = GameObject::Create("Icon", entry)->AddComponent<Image>();
            s->selectBG[i] = GameObject::Create("Select", entry)->AddComponent<Image>();
            s->checkMark[i] = GameObject::Create("Check", entry);
        }
        s->buttonAppoint = GameObject::Create("Appoint", s->Panel)->AddComponent<Button>();
        s->buttonAppoint->onClick.AddListener([s] { s->AppointSkill(); });
        s->titleSkill = GameObject::Create("Title", s->Panel)->AddComponent<Text>();
        s->descrSkill = GameObject::Create("Descr", s->Panel)->AddComponent<Text>();
        for (size_t i = 0; i < 2; ++i) {
            s->imageStat[i] = GameObject::Create("Stat", s->Panel)->AddComponent<Image>();
            // The label is a child of its image, so hiding the image hides both.
            s->textStat[i]
                = GameObject::Create("StatText", s->imageStat[i]->gameObject())->AddComponent<Text>();
        }
        // Slot 0 gets no button and slotButtons[0] stays null. The helpers for slots 1 to 4 stand
        // outside the panel's objects, so hiding the panel does not hide them.
        for (int k = 1; k < 5; ++k) {
            auto* helper
                = GameObject::Create("Slot" + std::to_string(k))->AddComponent<SkillButtonChooseHelper>();
            helper->id = k;
            slotButtons[static_cast<size_t>(k)] = helper;
        }
        holder->SetActive(true);
        // In this first frame the panel fills its entries and hides itself, so a test starts with
        // it closed and calls OpenSkillPanel.
        Tick();
        return s;
    }

    // Each entry as the player reads it: skill id, usable, check mark.
    struct Entry {
        int id;
        bool usable;
        bool checked;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> Entries(SkillsPanel* s)
    {
        std::vector<Entry> out;
        for (size_t i = 0; i < SkillsPanel::Entries; ++i)
            out.push_back(
                { s->SkillObj[i]->id, s->SkillObj[i]->btn->interactable, s->checkMark[i]->activeSelf() });
        return out;
    }

    // A reference to the manager's own array: assigning to it changes the live slots, and
    // comparing it reads what the panel put there.
    std::array<int, 5>& slots { ActiveSpellManager::skillId };
    // Indexed by position and holding skill ids; a 0 after the first position means that nothing
    // has opened there yet. With open[2] = 3, skill 3 is listed right after skill 1.
    std::array<int, 11> open { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // Indexed by skill id and holding the highest unlocked level a skill needs, which is one more
    // than the stage to pass.
    static constexpr std::array<int, 11> need { 0, 0, 5, 2, 7, 11, 4, 14, 17, 21, 27 };
    std::array<SkillButtonChooseHelper*, 5> slotButtons {};
};

TEST_F(SkillsPanelTest, AFreshProfileShowsTheBasicAttackAndSkillOneInTheirSlots)
{
    SkillsPanel* s = MakePanel();
    EXPECT_FALSE(s->Panel->activeSelf()) << "the panel hides once it has filled itself";
    s->OpenSkillPanel();
    // Opened skills come first and locked ones follow by ascending id, so on this profile position
    // and id agree.
    std::vector<Entry> expected { { 0, true, true }, { 1, true, true } };
    for (int id : { 2, 3, 4, 5, 6, 7, 8, 9, 10 })
        expected.push_back({ id, false, false });
    EXPECT_EQ(Entries(s), expected);
    // The label shows the needed level minus one: skill 2 needs 5 and reads 4, skill 3 needs 2 and
    // reads 1, skill 10 needs 27 and reads 26.
    EXPECT_EQ(s->textLvl[2]->text, "Unlocked upon passing level 4");
    EXPECT_EQ(s->textLvl[3]->text, "Unlocked upon passing level 1");
    EXPECT_EQ(s->textLvl[10]->text, "Unlocked upon passing level 26");
    // Locked entries are dimmed to a quarter of full opacity, icon and name alike.
    EXPECT_FLOAT_EQ(s->iconSkill[5]->color.a, 0.25f);
    EXPECT_FLOAT_EQ(s->nameSkill[5]->color.a, 0.25f);

    for (size_t p : { 0u, 1u }) {
        ASSERT_TRUE(s->SkillObj[p]->btn->Click());
        // The Appoint button follows the selection in the next frame, so its state is read after a
        // Tick.
        Tick();
        EXPECT_FALSE(s->buttonAppoint->interactable) << "skill " << p << " is already in a slot";
    }
    EXPECT_EQ(s->titleSkill->text, "Skill1");
    EXPECT_FALSE(UIScript::isNotifSkill);
}

TEST_F(SkillsPanelTest, ANewlyOpenedSkillIsMarkedUntilClickedOnce)
{
    // Skill 3 now sits at position 2: the widgets are looked up by 2, while the stored key
    // isClick3 carries the skill id.
    open[2] = 3;
    SkillsPanel* s = MakePanel();
    s->OpenSkillPanel();
    Tick();
    EXPECT_EQ(s->SkillObj[2]->id, 3);
    EXPECT_TRUE(s->SkillObj[2]->btn->interactable);
    EXPECT_FALSE(s->checkMark[2]->activeSelf());
    EXPECT_TRUE(s->SkillObj[2]->Notif->activeSelf());
    EXPECT_FALSE(s->SkillObj[1]->Notif->activeSelf());
    EXPECT_TRUE(UIScript::isNotifSkill);

    ASSERT_TRUE(s->SkillObj[2]->btn->Click());
    Tick();
    EXPECT_FALSE(s->SkillObj[2]->Notif->activeSelf());
    EXPECT_FALSE(UIScript::isNotifSkill);
    EXPECT_TRUE(GameGPS::GetBool("isClick3"));
    EXPECT_TRUE(s->buttonAppoint->interactable);
    EXPECT_TRUE(s->selectBG[2]->gameObject()->activeSelf());
    EXPECT_FALSE(s->selectBG[1]->gameObject()->activeSelf());
}

TEST_F(SkillsPanelTest, ASlotPressWithoutAppointChangesNothing)
{
    open[2] = 3;
    SkillsPanel* s = MakePanel();
    s->OpenSkillPanel();
    ASSERT_TRUE(s->SkillObj[2]->btn->Click());
    // Appoint was not pressed, so isAppointExecute is off and the press must neither change a slot
    // nor create a key for it.
    slotButtons[2]->AppointSkillFinish();
    EXPECT_EQ(slots, (std::array<int, 5> { 0, 1, 0, 0, 0 }));
    EXPECT_FALSE(GameGPS::HasKey("skillId2"));
}

TEST_F(SkillsPanelTest, AppointingPutsTheSkillIntoThePressedSlotAndSavesAllSlots)
{
    open[2] = 3;
    open[3] = 2;
    SkillsPanel* s = MakePanel();
    s->OpenSkillPanel();
    ASSERT_TRUE(s->SkillObj[2]->btn->Click());
    // Without this frame the Appoint button would not yet reflect the new selection.
    Tick();
    ASSERT_TRUE(s->buttonAppoint->Click());
    EXPECT_TRUE(s->isAppointExecute);
    Tick();
    EXPECT_EQ(s->descrSkill->text, "Choose a skill to replace");
    slotButtons[1]->AppointSkillFinish();
    EXPECT_EQ(slots, (std::array<int, 5> { 0, 3, 0, 0, 0 }));
    EXPECT_FALSE(s->isAppointExecute);
    // The default of -1 tells a missing key from a stored 0, which proves that the slots left at 0
    // are written too.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(GameGPS::GetInt("skillId" + std::to_string(k), -1), slots[static_cast<size_t>(k)]);
    // The check marks follow the slots at once, before a frame passes, while the Appoint button
    // waits for the Tick below.
    EXPECT_TRUE(s->checkMark[2]->activeSelf());
    EXPECT_FALSE(s->checkMark[1]->activeSelf()) << "skill 1 left the slot it had";
    Tick();
    EXPECT_FALSE(s->buttonAppoint->interactable);

    // The basic-attack slot takes no special skill.
    ASSERT_TRUE(s->SkillObj[3]->btn->Click());
    Tick();
    ASSERT_TRUE(s->buttonAppoint->Click());
    // Slot 0 has no button, so the finish is called directly. Its refusal leaves the appointment
    // pending, which is why the press on slot 4 succeeds without another Appoint click.
    s->AppointSkillFinish(0);
    EXPECT_EQ(slots[0], 0);
    slotButtons[4]->AppointSkillFinish();
    EXPECT_EQ(slots, (std::array<int, 5> { 0, 3, 0, 0, 2 }));
}

TEST_F(SkillsPanelTest, StatLabelsFollowTheSelectedSkill)
{
    // Opens every skill so that any entry can be clicked, in an order where position is not id:
    // position 2 holds skill 3, position 3 holds skill 2 and position 4 holds skill 6.
    open = { 0, 1, 3, 2, 6, 4, 5, 7, 8, 9, 10 };
    SkillsPanel* s = MakePanel();
    s->OpenSkillPanel();
    struct Case {
        int position;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        { 0, { "Power" } },
        { 1, { "Power", "Agility" } },
        { 2, { "Agility" } },
        { 3, { "Intelligence", "Power" } },
        { 4, {} },
        { 9, { "Power", "Agility" } },
        // Skill 10 has no labels of its own: those of skill 9 stay.
        { 10, { "Power", "Agility" } },
    };
    // The cases share one panel and must run in order, because the last expects the labels left by
    // the one before it.
    for (const Case& c : cases) {
        ASSERT_TRUE(s->SkillObj[static_cast<size_t>(c.position)]->btn->Click());
        Tick();
        std::vector<std::string> shown;
        for (size_t i = 0; i < 2; ++i)
            if (s->imageStat[i]->gameObject()->activeSelf())
                shown.push_back(s->textStat[i]->text);
        EXPECT_EQ(shown, c.labels) << "entry " << c.position;
    }
}

TEST_F(SkillsPanelTest, HidingThePanelClearsTheSelection)
{
    SkillsPanel* s = MakePanel();
    s->OpenSkillPanel();
    ASSERT_TRUE(s->SkillObj[1]->btn->Click());
    // Hiding Panel does not clear the selection by itself; the component notices it in the next
    // frame.
    s->Panel->SetActive(false);
    Tick();
    EXPECT_EQ(s->chooseIdSkill, SkillsPanel::None);
    EXPECT_EQ(s->descrSkill->text, "Please select a skill");
    // A locked entry cannot be selected, even directly.
    s->OpenSkillPanel();
    // On this profile entry 5 holds skill 5, which needs level 11, so position and id are both 5.
    s->ChooseSkill(5, 5);
    EXPECT_EQ(s->chooseIdSkill, SkillsPanel::None);
}
}

namespace {
// The panel on the skill manager's own tables, as the hub wires it.
class SkillsPanelOnSkillManagerTest : public ProgressionFixture {
protected:
    void SetUp() override
    {
        ProgressionFixture::SetUp();
        ProgressionContent::InstallData();
    }
};

TEST_F(SkillsPanelOnSkillManagerTest, StageOneOpensStunWithItsMarker)
{
    // Level 2 being unlocked means that stage one is passed. It is set before the manager and the
    // panel start, so both see it from their first frame.
    GameState::lvlMax = 2;
    GameObject::Create("SpellManager")->AddComponent<ActiveSpellManager>();
    GameObject* holder = GameObject::Create("Skills");
    holder->SetActive(false);
    auto* s = holder->AddComponent<SkillsPanel>();
    s->Panel = GameObject::Create("Panel", holder);
    // Icons, selection frames, titles, stat labels and the Appoint button stay unassigned here, so
    // the panel has to fill itself and run its frames without them.
    for (size_t i = 0; i < SkillsPanel::Entries; ++i) {
        GameObject* entry = GameObject::Create("Entry" + std::to_string(i), s->Panel);
        auto* set = entry->AddComponent<SkillIdSet>();
        set->btn = entry->AddComponent<Button>();
        set->Notif = GameObject::Create("Notif", entry);
        set->Notif->SetActive(false);
        s->SkillObj[i] = set;
        s->nameSkill[i] = GameObject::Create("Name", entry)->AddComponent<Text>();
        s->textLvl[i] = GameObject::Create("Level", entry)->AddComponent<Text>();
        s->checkMark[i] = GameObject::Create("Check", entry);
    }
    holder->SetActive(true);
    Tick(2);
    std::vector<int> ids;
    for (SkillIdSet* e : s->SkillObj)
        ids.push_back(e->id);
    // Skills 0, 1 and 3 are open and lead the list; the locked ones follow by id, which moves
    // skill 2 to position 3.
    EXPECT_EQ(ids, (std::vector<int> { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ(s->nameSkill[2]->text, "Stun");
    EXPECT_EQ(s->textLvl[2]->text, "Level: 1");
    EXPECT_EQ(s->textLvl[3]->text, "Unlocked upon passing level 4");
    EXPECT_EQ(s->textLvl[6]->text, "Unlocked upon passing level 3") << "Sprint reads 4 in the unlock table";
    EXPECT_TRUE(s->checkMark[0]->activeSelf());
    EXPECT_TRUE(s->checkMark[1]->activeSelf());
    EXPECT_TRUE(s->SkillObj[2]->Notif->activeSelf());
    EXPECT_TRUE(UIScript::isNotifSkill);
}
}

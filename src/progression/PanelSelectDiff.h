#pragma once

#include "progression/BossTypeData.h"

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>

class Button;
class GameObject;
class Image;
class Text;
class UIWindowAccount;

// The hub's stage panel: the stage levels up to the highest unlocked one, five to a page, with
// each level's state, the enemy preview and the boss ability; starts a normal stage. The boss
// ability of the selected level is published in GameState (idBoss, valueBoss) for the boss.
class PanelSelectDiff : public Component {
public:
    static constexpr int PerPage = 5;
    static constexpr float OtherAlpha = 0.25f;

private:
    struct Statics {
        PanelSelectDiff* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline PanelSelectDiff*& instance = statics.instance;

    // The boss table; the game's own unless the scene sets another.
    const BossTypeData* BossData { nullptr };
    GameObject* Panel { nullptr };
    Button* buttonFight { nullptr };
    std::array<Button*, PerPage> buttonLevel {};
    std::array<Text*, PerPage> textLvl {};
    std::array<Image*, PerPage> selectBG {};
    std::array<Image*, PerPage> closeImage {};
    // Previous page (0) and next page (1).
    std::array<Button*, 2> buttonArrow {};
    Text* textInfo { nullptr };
    // State marks: 0 locked, 1 passed.
    std::array<Sprite, 2> spriteFinish {};
    // The rune reminder and the icon of the rune chosen for the next run.
    GameObject* Notif { nullptr };
    Image* selectedRune { nullptr };
    // Shown instead of the panel while no account is signed in; the scene's own is looked up
    // when this is not set.
    UIWindowAccount* uiWindowAccount { nullptr };

    int selectLvl { 0 };
    int selectCurLvl { 1 };
    int pageLvl { 1 };
    int pageNum { 0 };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OpenPanel();
    void SelectLvl(int m);
    void NextorPrev(bool next);
    void Fight();

    // The page that holds a level: ceil(level / 5) - 1.
    static int PageOf(int level);

private:
    const BossTypeData& Bosses() const;
    void PublishBoss();
    void ShowLabels();
    void ShowInfo();
};

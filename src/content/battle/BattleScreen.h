#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

class Canvas;
class GameObject;
class JoystickWidget;

// The battle's screen in layers, back to front as UILayer orders them: the health bars and
// floating numbers over the world, the controls (joystick, attack bar, potion), the HUD (stage
// title and kill bar, the menu, settings, the exit button), the panels (bag, settings), the
// stage's answers (win, loss, next arena stage, leave, loot), the alert line, the tour. Each
// layer is a canvas of its own, so what is drawn on top is what takes a tap.
//
// While a panel or an answer is shown the controls are neither drawn nor pressed, and under an
// answer a shade dims and blocks everything else; the map view shows the map, the units' marks
// and the button that closes it, and nothing more.
class BattleScreen : public Component {
public:
    // The canvas of a layer in this scene, made on first use ("Canvas" itself is the HUD's).
    static GameObject* LayerCanvas(int layer);
    // A builder step of "SampleScene", after every part has built its widgets: moves the ones
    // other parts made into their layers and places them, and adds the screen's keeper.
    static void Arrange();

    Canvas* controls { nullptr };
    Canvas* hud { nullptr };
    Canvas* map { nullptr };
    // The floating numbers: over the zoomed-out map they would be as large as rooms.
    Canvas* numbers { nullptr };
    GameObject* panels { nullptr };
    GameObject* answers { nullptr };
    GameObject* shade { nullptr };
    JoystickWidget* joystick { nullptr };

    void LateUpdate() override;

    // Whether a panel is shown below a layer's canvas: a shown picture that takes the pointer
    // (a panel's background), other than the answers' shade.
    bool AnyShown(GameObject* canvas) const;
    // The names of the controls, for the checks that nothing covers them.
    static const std::vector<std::string>& ControlNames();
};

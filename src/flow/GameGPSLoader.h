#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"

#include "core/GameGPS.h"

#include <string>
#include <vector>

class TimeManager;

// The boot object of the first scene: loads the save store, starts the offline-time accounting
// and sends the player to the hub. It survives scene changes.
class GameGPSLoader : public Component {
public:
    bool platformSavedGames { true };
    // Raised once the store is loaded; the boot scene wires it to OnComplete.
    Event<> complete;
    // The offline-time object, set in the scene.
    Ref<TimeManager> _TimeManager;

    void Awake() override;

    void OnLoaded(const std::string& callback);
    void OnComplete();
    void OnAchievements(const std::vector<Achievement>& callback);

private:
    Routine LoadInv();
};

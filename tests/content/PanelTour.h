#pragma once

#include "EngineTest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class SimulatedAdsService;

// A walk through everything the game shows a player, in the real scenes the content builds:
// the hub tour, the hub with each of its panels in the states a player meets them in (empty,
// chosen, priced, signed in and out, with a long item name ...), every alert line, the
// simulated advertisement, and the battle with its tour and end panels. At each stop a visitor
// gets the stop's name and the object whose widgets are on show (a panel, or a whole canvas).
class PanelTour : public EngineTest {
public:
    // The alert texts a player can be shown, as their senders write them (the server's
    // messages come after the code, as the account client shows them).
    static std::vector<std::string> AlertTexts();

protected:
    using Visitor = std::function<void(const std::string& stop, GameObject* root)>;

    void SetUp() override;
    void TearDown() override;

    // Runs the whole walk; each stop is visited once.
    void Tour(const Visitor& visit);

private:
    void HubTour(const Visitor& visit);
    void HubPanels(const Visitor& visit);
    void AccountPanels(const Visitor& visit);
    void ItemStops(const Visitor& visit);
    void Alerts(const Visitor& visit);
    void Advertisement(const Visitor& visit);
    void Battle(const Visitor& visit);
    // The tour's canvas while its panel is shown, else null.
    static GameObject* ShownTour();
    // Visits each step of a tour and goes on with its next button.
    void StepThrough(const Visitor& visit, GameObject* tour, const std::string& name, int steps);
    // Closes every open panel, as Escape would one by one.
    void CloseAll();
    GameObject* Find(const std::string& path) const;
    void Press(const std::string& path);
    void Stop(const Visitor& visit, const std::string& name, const std::string& path);

    std::shared_ptr<SimulatedAdsService> ads;
};

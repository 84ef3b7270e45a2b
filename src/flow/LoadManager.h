#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <string>

// The driver of the "Loading" scene, through which every scene change passes: it loads the scene
// named in NameScene in the background and lets it replace "Loading" after 2 s of real time.
class LoadManager : public Component {
    struct Statics {
        std::string NameScene {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline std::string& NameScene = statics.NameScene;
    // Real seconds a scene change takes at least.
    static constexpr float MinimumSeconds = 2;

    void Start() override;

private:
    Routine Load();
};

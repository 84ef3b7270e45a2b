#pragma once

#include "platform/Component.h"

// A button's hook for showing an ad straight away; no scene uses it, so it does nothing.
class AdsShow : public Component {
public:
    void ShowAd();
};

#pragma once

#include "platform/Component.h"

// A visual that removes itself a while after it starts.
class SelfDestruct : public Component {
public:
    float selfdestruct_in { 4 };
    void Start() override;
};

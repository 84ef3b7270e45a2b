#pragma once

#include "platform/Component.h"

// Marks a visual that plays its animation and is removed by it; it has no behaviour of its own.
class StartDestroy : public Component { };

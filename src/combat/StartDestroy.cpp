#include "combat/StartDestroy.h"

/*
 * Goes through the whole list rather than stopping at the first null reference; an empty list
 * counts as complete.
 */
#include "core/Wiring.h"

#include "platform/Log.h"

bool Wiring::Check(const char* component, std::initializer_list<Field> fields)
{
    bool complete = true;
    for (const Field& f : fields) {
        if (f.ref)
            continue;
        Log::Error("{}: {} is not wired; the content did not give it one", component, f.name);
        complete = false;
    }
    return complete;
}

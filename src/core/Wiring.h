#pragma once

#include <initializer_list>

// The check a content builder makes once it has wired a component: every reference the
// component cannot do without must be set. Each missing one is logged with the component's
// class and field, so that a mis-wired panel says what it lacks instead of doing nothing.
class Wiring {
public:
    struct Field {
        const char* name;
        const void* ref;
    };

    // Whether every field is set; logs one line per missing field.
    static bool Check(const char* component, std::initializer_list<Field> fields);
};

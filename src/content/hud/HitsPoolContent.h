#pragma once

class GameObject;

// The floating texts of the battle: the text template and the pool object that prepares fifty
// copies when the stage scene is built.
class HitsPoolContent {
public:
    static constexpr const char* TextTemplate = "Hud/HitText";

    static void RegisterTemplate();
    // The pool under the scene's canvas, stretched over it so that text placements are plain
    // canvas points.
    static GameObject* BuildPool();
};

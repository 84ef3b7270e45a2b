#pragma once

class Tutorial;

// The tour overlay of the hub and the battle: its own canvas over everything, the highlight
// frames of TutorialFrames, the blocker and the text panel with its next button.
class TutorialOverlay {
public:
    static Tutorial* Build();
};

#pragma once

#include <string>

// The game's page around the canvas (WebPage.js): what the player reads there before and
// beside the game, and what a test driver watches.
namespace WebPage {
// A message over the game that stays until the page is reloaded: why the game cannot run.
void ShowError(const std::string& text);
// A message beside the game that the player can close: the game runs, with a limit.
void ShowNotice(const std::string& text);
// The game has its canvas: the loading message goes.
void Started();
// One frame is done; the driver reads the count and the scene from the page.
void FrameDone(long frame, const std::string& scene);
// The game ended by itself (the test script's "quit").
void Quit();
// The test script's "shot NAME": the game holds still after this frame until the driver has
// taken its screenshot of the page and lets it go on.
void Shot(const std::string& name);
bool Held();
}

extern "C" {
void runedeep_page_message(const char* text, int kind);
void runedeep_page_frame(int frame, const char* scene);
void runedeep_page_touch(int id, float x, float y, int phase);
void runedeep_page_shot(const char* name);
int runedeep_page_held();
}

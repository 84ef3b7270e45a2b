/*
 * Passes each call on to the page's C functions, handing over strings as C pointers and message
 * kinds as plain ints.
 */
#include "app/web/WebPage.h"

namespace {
enum Kind { Error = 0, Notice = 1, Started = 2, Quit = 3 };
}

void WebPage::ShowError(const std::string& text)
{
    runedeep_page_message(text.c_str(), Error);
}

void WebPage::ShowNotice(const std::string& text)
{
    runedeep_page_message(text.c_str(), Notice);
}

void WebPage::Started()
{
    // Inside this member the bare name Started means the function itself, so the enumerator needs
    // its Kind prefix.
    runedeep_page_message("", Kind::Started);
}

void WebPage::FrameDone(long frame, const std::string& scene)
{
    runedeep_page_frame(static_cast<int>(frame), scene.c_str());
}

void WebPage::Quit()
{
    runedeep_page_message("", Kind::Quit);
}

void WebPage::Shot(const std::string& name)
{
    runedeep_page_shot(name.c_str());
}

bool WebPage::Held()
{
    return runedeep_page_held() != 0;
}

/*
 * Hands addresses to the platform's browser and reports a failure, immediate or late, on the alert
 * line and in the label of the last caller. Open has to store that label and any secret address
 * before it calls OpenURL, because ShowFailed reads them.
 */
#include "online/WebPage.h"

#include "core/UIScript.h"

#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

namespace {
// The label of the window that opened the last page, and whether its address is secret.
struct Last {
    Ref<Text> label;
    std::string secretUrl;
};
Last& Shown()
{
    static Last last;
    return last;
}
const bool registered = ProcessState::Register("WebPage", [] { Shown() = {}; });
}

bool WebPage::Open(const std::string& url, Text* shownIn, bool secret)
{
    Shown() = { Ref<Text>(shownIn), secret ? url : std::string() };
    if (shownIn)
        shownIn->text.clear();
    if (Platform::Browse().OpenURL(url))
        return true;
    ShowFailed(url);
    return false;
}

void WebPage::ShowFailed(const std::string& url)
{
    const std::string text
        = !Shown().secretUrl.empty() && url == Shown().secretUrl ? NoBrowser : OpenByHand + url;
    UIScript::Alert(text);
    if (Text* label = Shown().label.get())
        label->text = text;
}

void WebPageWatch::Update()
{
    // Several failures can gather between two updates, so the loop runs until none is left.
    while (auto url = Platform::Browse().TakeFailedAddress())
        WebPage::ShowFailed(*url);
}

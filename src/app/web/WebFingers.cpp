/*
 * Queues touches in arrival order until Deliver passes them to the page, with began as 0, ended as
 * 2 and other phases as 1.
 */
#include "app/web/WebFingers.h"

#include "app/web/WebPage.h"

void WebFingers::Touch(int id, Vector2 window, TouchPhase phase)
{
    pending.push_back({ id, window, phase });
}

void WebFingers::Deliver()
{
    for (const Pending& p : pending) {
        const int phase = p.phase == TouchPhase::Began ? 0 : p.phase == TouchPhase::Ended ? 2 : 1;
        runedeep_page_touch(p.id, p.window.x, p.window.y, phase);
    }
    pending.clear();
}

/*
 * Plays a picture sequence once, started by the player's touch or by SetTrigger, then destroys the
 * object. isPlaying is never cleared, so no second run can start.
 */
#include "dungeon/AnimEnv.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"

void AnimEnv::OnTriggerEnter2D(Collider2D& other)
{
    if (other.gameObject()->CompareTag("Player"))
        SetTrigger(kPlayTrigger);
}

void AnimEnv::SetTrigger(const std::string& trigger)
{
    if (trigger != kPlayTrigger || isPlaying)
        return;
    isPlaying = true;
    StartRoutine(Play());
}

Routine AnimEnv::Play()
{
    auto* renderer = GetComponent<SpriteRenderer>();
    // With no frames the object is removed without any wait.
    for (const Sprite& frame : frames) {
        if (renderer)
            renderer->sprite = frame;
        co_await Seconds { frameTime };
    }
    Death();
}

void AnimEnv::Death()
{
    Destroy(gameObject());
}

// The event script of the stage: the opening fade, the title and the
// streaks that fall through the background all stage long.
#include "stage/timelines.h"

#include <cstdlib>

#include "stage/actor.h"

void EventTimeline::Run(std::int32_t frame, std::int32_t stage) {
    if (stage == 1) {
        Stage1(frame);
    } else if (stage >= 2 && stage <= 5) {
        Nothing(frame);
    }
}

void EventTimeline::Nothing(std::int32_t) {}

void EventTimeline::Stage1(std::int32_t frame) {
    if (frame == 1) {
        SpawnActor(400.0, 300.0, kActorStageFade, 0, 0);
    } else if (frame == 60) {
        SpawnActor(420.0, 160.0, kActorTitlePart1, 0, 0);
        SpawnActor(540.0, 220.0, kActorTitlePart2, 0, 0);
        SpawnActor(540.0, 270.0, kActorTitlePart3, 0, 0);
    }
    const int r1 = std::rand() % 500 + 300;
    if (frame % 10 == 0) {
        SpawnActor(r1, -100.0, kActorFallingStreak, 0, 0);
    }
    const int r2 = std::rand() % 500 + 300;
    if (frame % 60 == 0) {
        SpawnActor(r2, -100.0, kActorBlankStreak, 0, 0);
    }
}

// The process entry: the game's Init, then its Main, with window messages
// going to its HandleMessage.
#include "platform/core/core.h"
#include "platform/platform.h"

int PlatRunGame(int /*argc*/, char** /*argv*/) {
    Core::SetMessageHandler(&HandleMessage);
    if (!Init()) {
        return 1;
    }
    return static_cast<int>(Main(0, 0));
}

// The process entry: the game's Init, then its Main, with window messages
// going to its HandleMessage. A second copy of the game ends between the
// two, before it has touched any file of the copy that runs.
#include "platform/core/core.h"
#include "platform/platform.h"

int PlatRunGame(int /*argc*/, char** /*argv*/) {
    Core::SetMessageHandler(&HandleMessage);
    if (!Init()) {
        return 1;
    }
    if (!Core::ClaimSingleCopy()) {
        return 1;
    }
    return static_cast<int>(Main(0, 0));
}

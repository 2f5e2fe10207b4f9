/*
 * Defines the shared scene values; play begins at the title.
 */
#include "common/globals.h"

std::int32_t CurrentScene = kSceneTitle;
std::int32_t SelectedCharacter = 1;
std::int32_t LastScore = 0;
std::uint8_t SoundRequest[kSoundRequestCount] = {};

/*
 * Starting and ending a frame both wipe every pool's hint.
 */
#include "stage/free_slots.h"

FreeSlotHints SlotHints;

FrameSlotHints::FrameSlotHints() {
    SlotHints = FreeSlotHints{};
    SlotHints.inFrame = true;
}

FrameSlotHints::~FrameSlotHints() { SlotHints = FreeSlotHints{}; }

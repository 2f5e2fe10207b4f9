#include "stage/guard.h"

void SpawnGuard(double, double, std::int32_t, std::int32_t) {}

void Guard::InitOption(double, double, std::int32_t) {}
void Guard::InitBurstField(double, double) {}
void Guard::InitAura(double, double, std::int32_t) {}
void Guard::Update(const Player&) {}
void Guard::UpdateOption(const Player&) {}
void Guard::UpdateBurstField() {}
void Guard::UpdateAura(const Player&) {}
void Guard::Confine() {}

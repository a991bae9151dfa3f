#pragma once
// A fingerprint of the world: every running object's name, active flag and placement, bit
// for bit, in hierarchy order. Two runs of the same scene with the same settings and input
// must give the same fingerprint after every frame; determinism tests compare them. Work put
// off until the scene is read (Engine::Settle) is done first, so the fingerprint is that of
// the world as the frame left it.

#include <cstdint>

namespace rt {

class Engine;

uint64_t WorldHash(const Engine& engine);

}  // namespace rt

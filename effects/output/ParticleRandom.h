#pragma once

#include <cstdint>

namespace Effect {

// The random sequence of one particle: seeded by the particle's emission index and the object's layer and start
// frame only, so a particle keeps its path whatever the frame or the other particles.
class ParticleRandom {
 public:
  ParticleRandom(int64_t index, int32_t layer, int32_t start);
  // The next value, 0 to 1.
  float next();

 private:
  uint64_t x_;
};

}  // namespace Effect

#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace Effect {

// One light of a frame, in the layout of the lighting shader's constant block (a GPU format: 32 bytes).
struct LightSource {
  static constexpr int32_t kAmbient = 0;
  static constexpr int32_t kDirectional = 1;

  int32_t type = kAmbient;
  float pos[3] = {0, 0, 0};  // towards the light (directional); 0 for ambient
  float col[4] = {0, 0, 0, 0};  // rgb times brightness; the share of unlit brightness the light leaves

  std::array<uint8_t, 32> toRecord() const {
    std::array<uint8_t, 32> record{};
    std::memcpy(record.data(), this, sizeof(*this));
    return record;
  }
  static LightSource fromRecord(const std::array<uint8_t, 32>& record) {
    LightSource light;
    std::memcpy(&light, record.data(), sizeof(light));
    return light;
  }
};
static_assert(sizeof(LightSource) == 32);

}  // namespace Effect

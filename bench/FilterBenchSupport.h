#pragma once

// What the filter benchmarks share: the services that running filters directly needs, and a 1920x1080 picture
// to run them on.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace bench {

// Settings, GPU, shared drawing resources and the effect registry, released in the reverse order.
struct FilterServices {
  FilterServices() {
    System::Service<Setting::SettingService>::acquire();
    direct3D = &System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
  }
  ~FilterServices() {
    System::Service<Effect::EffectService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Setting::SettingService>::release();
  }
  FilterServices(const FilterServices&) = delete;
  FilterServices& operator=(const FilterServices&) = delete;

  Media::Direct3DService* direct3D;
  Effect::EffectService* registry;
};

constexpr uint32_t kPictureWidth = 1920;
constexpr uint32_t kPictureHeight = 1080;

// A green screen with a soft-edged bright disc and a ramp, in the working format: something to blur, glow and key.
inline std::unique_ptr<Media::ResourceBuffer> greenScreenPicture() {
  auto image = Media::ImageBuffer::create(28, kPictureWidth, kPictureHeight);  // RGBA8
  for (uint32_t y = 0; y < kPictureHeight; ++y) {
    uint8_t* row = image->row(y);
    for (uint32_t x = 0; x < kPictureWidth; ++x) {
      const float dx = x - 960.0f, dy = y - 540.0f;
      const bool disc = dx * dx + dy * dy < 300.0f * 300.0f;
      uint8_t* p = row + 4 * x;
      p[0] = disc ? 250 : static_cast<uint8_t>(x * 60 / kPictureWidth);
      p[1] = disc ? 240 : 200;
      p[2] = disc ? 230 : static_cast<uint8_t>(y * 60 / kPictureHeight);
      p[3] = 255;
    }
  }
  return Media::ResourceBuffer::createFromImage(image.get());
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace bench

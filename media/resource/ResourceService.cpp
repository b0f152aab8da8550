/*
 * Builds the shared drawing resources and the two noise images, which come out the same on every
 * run. The constructor makes the path shapes eagerly, installs lazy loaders for the text formats
 * and generators for the noise images, and registers two effect hooks that read the figure list
 * and check SVG files. Noise values are computed on the CPU from a fixed seed by repeated steps of
 * nextNoise. They are then uploaded inside a Borrow scope, so the image does not count a reference
 * to the set that owns it.
 */
#include "media/resource/ResourceService.h"

#include <algorithm>
#include <cstring>

#include "effect/EffectHooks.h"
#include "media/draw/Direct2DService.h"
#include "media/draw/FontManager.h"
#include "media/draw/SvgDocument.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceServiceRef.h"
#include "system/Exception.h"
#include "system/SettingService.h"

namespace Resource {
namespace {

constexpr uint32_t kNoiseSide = 256;
constexpr uint32_t kNoiseCount = kNoiseSide * kNoiseSide;
constexpr uint64_t kNoiseSeed = 0xE6664C4F32C445C6ull;

// The step of the noise generators' number sequence (64-bit, wrapping).
uint64_t nextNoise(uint64_t x) {
  // Each step depends only on the previous value, so a sequence started from kNoiseSeed repeats on
  // every run; the unsigned arithmetic wraps modulo 2^64.
  uint64_t t = 97555ull * x - 135829ull * (x / 135829ull);
  t = t ^ (t << 17) ^ 0x137BD137BD137BD1ull;
  t = t ^ (t >> 19) ^ 0x37BD137BD137BD13ull;
  t = t ^ (t << 41) ^ 0x7BD137BD137BD137ull;
  return t ^ (t >> 47) ^ 0xBD137BD137BD137Bull;
}

// A text format of the style file's "Font" section: "size" or "size,family" (the style's default family then).
std::shared_ptr<Platform::TextFormat> loadTextFormat(const char* key) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (!settings) throw System::Exception::fromMessage("Resource::ResourceService", "service not acquired.");
  // "12" gives size 12 in the default family. An empty value makes at(0) throw.
  const std::vector<System::IniFile::VALUE> parts = settings->font().getValue(key).split(",");
  const float size = parts.at(0).toFloat();
  const std::wstring family = parts.size() >= 2 ? parts[1].toString() : Media::FontManager::defaultFamily();
  return TextFormat::create(family, size);
}

// Uploads 256 x 256 floats (rows of 1024 bytes) as an image the set owns.
void uploadNoise(ResourceService& set, const System::AlignedBuffer& values,
                 std::shared_ptr<Media::ResourceBuffer>& out) {
  // References made while the image is created point at this set without counting it; the scope
  // ends when the function returns.
  ResourceServiceRef::Borrow borrow(set);
  auto image = std::make_shared<Media::ResourceBuffer>(kNoiseSide, kNoiseSide, 41);
  // The row pitch is 256 * 4 = 1024 bytes.
  image->createTexture2D(values.data, kNoiseSide * sizeof(float));
  out = std::move(image);
}

std::array<std::unique_ptr<PathData>, PathData::kShapeCount> makePathShapes() {
  std::array<std::unique_ptr<PathData>, PathData::kShapeCount> shapes;
  for (int i = 0; i < PathData::kShapeCount; ++i) shapes[i] = PathData::createShape(static_cast<PathData::Shape>(i));
  return shapes;
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> ResourceService::NoiseImage::get() {
  // The lock means concurrent first callers run the generator once: a second caller waits, then
  // gets the image already made. If the generator throws, image stays null and the next call tries
  // again.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!image && generator) generator(image);
  return image;
}

bool ResourceService::NoiseImage::made() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image != nullptr;
}

void ResourceService::makePermutationNoise(System::AlignedBuffer& values) {
  values.allocMemory(kNoiseCount * sizeof(float));
  float* v = values.as<float>();
  // Starts with k / 65535 for k = 0..65535, so the values run exactly from 0 to 1.
  for (uint32_t k = 0; k < kNoiseCount; ++k) v[k] = static_cast<float>(k) / 65535.0f;
  uint64_t x = kNoiseSeed;
  // Each position is swapped four times with positions drawn from the sequence. Swaps only reorder
  // the values, so each one still appears exactly once.
  for (uint32_t k = 0; k < kNoiseCount; ++k) {
    for (int i = 0; i < 4; ++i) {
      x = nextNoise(x);
      std::swap(v[k], v[x % kNoiseCount]);
    }
  }
}

void ResourceService::makeSmoothNoise(System::AlignedBuffer& values) {
  System::AlignedBuffer noise;
  noise.allocMemory(kNoiseCount * sizeof(float));
  values.allocMemory(kNoiseCount * sizeof(float));
  float* w = noise.as<float>();
  float* s = values.as<float>();
  uint64_t x = kNoiseSeed;
  for (uint32_t k = 0; k < kNoiseCount; ++k) {
    x = nextNoise(x);
    w[k] = static_cast<float>(static_cast<double>(x % 4294967297ull) * (1.0 / 4294967296.0));
  }
  // A 3 x 3 binomial low pass that wraps around, so the image tiles seamlessly.
  auto at = [&](uint32_t i, uint32_t j) { return w[(j % kNoiseSide) * kNoiseSide + i % kNoiseSide]; };
  for (uint32_t j = 0; j < kNoiseSide; ++j) {
    for (uint32_t i = 0; i < kNoiseSide; ++i) {
      const uint32_t l = i + kNoiseSide - 1, r = i + 1, u = j + kNoiseSide - 1, d = j + 1;
      // The weights 4, 2 and 1 sum to 16. No division is needed, because the rescale below removes
      // any constant factor.
      s[j * kNoiseSide + i] = 4.0f * at(i, j) + 2.0f * (at(l, j) + at(r, j) + at(i, u) + at(i, d)) + at(l, u) +
                              at(r, u) + at(l, d) + at(r, d);
    }
  }
  const auto [low, high] = std::minmax_element(s, s + kNoiseCount);
  const float m = *low, range = *high - *low;
  // Maps the minimum to -0.5 and the maximum to 0.5.
  for (uint32_t k = 0; k < kNoiseCount; ++k) s[k] = (s[k] - m) / range - 0.5f;
}

ResourceService::ResourceService()
    : pathShapes(makePathShapes()), shaders(*direct3D_), figures(*this), transitions(*this) {
  static const char* const kKeys[kTextFormatCount] = {"Control",     "",          "EditControl",
                                                      "LayerObject", "PreviewTime", "TimeGauge",
                                                      "Footer",      "TextEdit",  "Log"};
  for (int i = 0; i < kTextFormatCount; ++i) {
    // kControlSmall has an empty key; its loader is set below instead.
    if (i == kControlSmall) continue;
    const char* key = kKeys[i];
    textFormats[i] = std::make_unique<TextFormat>(
        [key](std::shared_ptr<Platform::TextFormat>* out) { *out = loadTextFormat(key); });
  }
  // The small format is derived from kControl when it is first used, which loads kControl if it
  // has not been loaded yet.
  textFormats[kControlSmall] = std::make_unique<TextFormat>([this](std::shared_ptr<Platform::TextFormat>* out) {
    TextFormat& control = *textFormats[kControl];
    *out = TextFormat::create(control.getName(), control.get()->fontSize() * 0.8f);
  });
  // Both generators capture this and run under the NoiseImage lock on the first get.
  permutationNoise.generator = [this](std::shared_ptr<Media::ResourceBuffer>& out) {
    System::AlignedBuffer values;
    makePermutationNoise(values);
    uploadNoise(*this, values, out);
  };
  smoothNoise.generator = [this](std::shared_ptr<Media::ResourceBuffer>& out) {
    System::AlignedBuffer values;
    makeSmoothNoise(values);
    uploadNoise(*this, values, out);
  };
  // The figure choices of effect items and the SVG check of dropped files.
  Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  // The hook looks the service up on each call and returns an empty list when no service exists.
  hooks.figureNames = [] {
    std::vector<std::wstring> list;
    if (ResourceService* service = System::Service<ResourceService>::get())
      for (const FigureList::Figure& figure : service->figures.figures) list.push_back(figure.name);
    return list;
  };
  hooks.canLoadSvg = [](const std::wstring& path) { return Media::SvgDocument::canLoad(path); };
}

ResourceService::~ResourceService() = default;

ResourceService& ResourceService::Get() {
  ResourceService* service = System::Service<ResourceService>::get();
  if (!service) throw System::Exception::fromMessage("Resource::ResourceService::Get", "service not acquired.");
  return *service;
}

}  // namespace Resource

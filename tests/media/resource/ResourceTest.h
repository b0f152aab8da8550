#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "system/File.h"
#include "support/TestEnv.h"

namespace kvtest {

// The shared drawing resources of a test, made after prepare() has put files into the data folder.
class ResourceTest : public MediaGpuTest {
 protected:
  virtual void prepare() {}
  void SetUp() override {
    prepare();
    MediaGpuTest::SetUp();
  }
  // Writes a file under the test's data folder (%AppData%), making its folder.
  static std::string dataFile(const std::string& relative, const std::string& bytes) {
    const std::string path = std::string(std::getenv("KORVANE2_APPDATA")) + "/" + relative;
    System::File::createDirectory(std::wstring(path.begin(), path.begin() + static_cast<long>(path.rfind('/'))));
    writeFile(path, bytes);
    return path;
  }
};

// The alpha of every pixel of an image in the working format (10), the mask format (65) or R32_FLOAT (41, the
// value itself), row after row.
class Alpha {
 public:
  explicit Alpha(Media::ResourceBuffer& image) : width(image.width), height(image.height) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Media::CpuAccessBuffer staging(image.width, image.height, image.format);
    d3d.context->copyResource(staging.texture, image.texture);
    Gpu::MappedSubresource mapped;
    EXPECT_EQ(d3d.context->map(staging.texture, &mapped), 0);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(mapped.data) + static_cast<size_t>(y) * mapped.rowPitch;
      for (uint32_t x = 0; x < width; ++x) {
        float a = 0;
        if (image.format == 10) {
          uint16_t h;
          std::memcpy(&h, row + x * 8 + 6, 2);
          a = fromHalf(h);
        } else if (image.format == 65) {
          a = row[x] / 255.0f;
        } else if (image.format == 41) {
          std::memcpy(&a, row + x * 4, 4);
        } else {
          ADD_FAILURE() << "format " << image.format;
        }
        values.push_back(a);
      }
    }
    d3d.context->unmap(staging.texture);
  }
  float at(uint32_t x, uint32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
  double sum() const {
    double s = 0;
    for (float v : values) s += v;
    return s;
  }
  float min() const { return *std::min_element(values.begin(), values.end()); }
  float max() const { return *std::max_element(values.begin(), values.end()); }

  uint32_t width, height;
  std::vector<float> values;
};

}  // namespace kvtest

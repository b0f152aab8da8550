#include "media/resource/ResourceService.h"

#include <algorithm>
#include <set>
#include <thread>

#include "effect/EffectHooks.h"
#include "media/gpu/ResourceConvert.h"
#include "media/resource/FigureResource.h"
#include "media/resource/FontResource.h"
#include "media/resource/ResourceTest.h"
#include "media/resource/StrokeStyleResource.h"
#include "media/resource/TransitionResource.h"
#include "platform/qt/ControlFont.h"
#include "platform/qt/TextFormat.h"

namespace {

using Resource::ResourceService;

class SharedResources : public kvtest::ResourceTest {
 protected:
  void prepare() override {
    dataFile("style.conf",
             "[Font]\r\nDefaultFamily=DejaVu Sans\r\nControl=10\r\nEditControl=12,DejaVu Serif,ignored\r\n"
             "Log=9.5,DejaVu Sans Mono\r\n");
  }
};

// Reaches the set through every mix-in.
struct AllMixIns : Resource::FontResource,
                   Resource::StrokeStyleResource,
                   Resource::FigureResource,
                   Resource::TransitionResource {
  using FontResource::textFormats;
  using FigureResource::figureList;
  using StrokeStyleResource::strokeStyleList;
  using TransitionResource::transitionList;
};

}  // namespace

// A "Font" value is a size, or a size and a family; the small control format follows the control format.
TEST_F(SharedResources, TextFormatsFollowTheStylesFontSection) {
  struct Case {
    int index;
    const wchar_t* family;
    float size;
  } cases[] = {{ResourceService::kControl, L"DejaVu Sans", 10},
               {ResourceService::kControlSmall, L"DejaVu Sans", 8},
               {ResourceService::kEditControl, L"DejaVu Serif", 12},
               {ResourceService::kLog, L"DejaVu Sans Mono", 9.5f}};
  for (const Case& c : cases) {
    Platform::TextFormat* format = resources->textFormats[c.index]->get();
    EXPECT_EQ(format->familyName(), c.family) << c.index;
    EXPECT_FLOAT_EQ(format->fontSize(), c.size) << c.index;
  }
  // The dialog font: the control size as a character height.
  EXPECT_EQ(resources->dialogFont.font->family(), L"DejaVu Sans");
  EXPECT_EQ(resources->dialogFont.font->pixelHeight(), 10);
}

TEST_F(SharedResources, MixInsPointIntoTheOneSetAndHoldIt) {
  const int before = System::Service<ResourceService>::references();
  {
    AllMixIns holder;
    EXPECT_EQ(System::Service<ResourceService>::references(), before + 4);
    EXPECT_EQ(holder.textFormats, resources->textFormats.data());
    EXPECT_EQ(holder.strokeStyleList, &resources->strokeStyles);
    EXPECT_EQ(holder.figureList, &resources->figures);
    EXPECT_EQ(holder.transitionList, &resources->transitions);
  }
  EXPECT_EQ(System::Service<ResourceService>::references(), before);
  EXPECT_TRUE(Effect::EffectHooks::get().canLoadSvg);
}

// A drawing worker converts pictures, each pass under the GPU lock reaching the set for its full-frame drawing,
// while the main thread, which made the set (its creation mutex, then the GPU lock through the shader list),
// converts too and takes and drops references of its own: the two threads take the set and the GPU lock in one
// order (the thread sanitizer run reports a lock-order inversion otherwise), and both pictures come out right.
TEST_F(SharedResources, ADrawingWorkerAndTheMainThreadReachTheSetInOneLockOrder) {
  const kvtest::Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const auto redImage = kvtest::halfImage(8, 4, [&](uint32_t, uint32_t) { return red; });
  const auto blueImage = kvtest::halfImage(8, 4, [&](uint32_t, uint32_t) { return blue; });
  constexpr int kPasses = 12;
  Media::ResourceBuffer fromWorker(0, 0, 10), fromMain(0, 0, 10);
  const int references = System::Service<ResourceService>::references();
  std::thread worker([&] {
    Media::ResourceConvert convert;
    for (int i = 0; i < kPasses; ++i) convert.convert(*redImage, fromWorker);
  });
  for (int i = 0; i < kPasses; ++i) {
    System::ServiceRef<ResourceService> held;
    EXPECT_EQ(&held.get(), resources);
    Media::ResourceConvert().convert(*blueImage, fromMain);
  }
  worker.join();
  EXPECT_EQ(System::Service<ResourceService>::references(), references);
  const kvtest::Pixels workerPixels = kvtest::readPixels(fromWorker), mainPixels = kvtest::readPixels(fromMain);
  EXPECT_TRUE(kvtest::near(workerPixels.at(7, 3), red));
  EXPECT_TRUE(kvtest::near(mainPixels.at(7, 3), blue));
}

// Both noise images are the same on every run: every level k / 65535 once, shuffled; filtered noise from exactly
// -0.5 to 0.5 that tiles seamlessly.
TEST_F(SharedResources, NoiseImagesAreFixedAndMadeOnFirstUse) {
  System::AlignedBuffer a, b;
  ResourceService::makePermutationNoise(a);
  ResourceService::makePermutationNoise(b);
  const float* p = a.as<float>();
  ASSERT_EQ(a.size, 65536u * 4);
  EXPECT_EQ(std::memcmp(a.data, b.data, a.size), 0);
  std::vector<float> sorted(p, p + 65536);
  std::sort(sorted.begin(), sorted.end());
  int inPlace = 0;
  for (int k = 0; k < 65536; ++k) {
    ASSERT_EQ(sorted[k], static_cast<float>(k) / 65535.0f) << k;
    inPlace += p[k] == sorted[k];
  }
  EXPECT_LT(inPlace, 100);
  // The sequence itself: a change of the generator would change every image made from it.
  EXPECT_EQ(p[0] * 65535.0f, 8159.0f);

  ResourceService::makeSmoothNoise(a);
  ResourceService::makeSmoothNoise(b);
  EXPECT_EQ(std::memcmp(a.data, b.data, a.size), 0);
  const float* s = a.as<float>();
  EXPECT_EQ(*std::min_element(s, s + 65536), -0.5f);
  EXPECT_EQ(*std::max_element(s, s + 65536), 0.5f);
  // Neighbours across the border differ no more than neighbours inside.
  double inside = 0, across = 0;
  for (int j = 0; j < 256; ++j) {
    inside += std::fabs(s[j * 256 + 128] - s[j * 256 + 127]);
    across += std::fabs(s[j * 256 + 0] - s[j * 256 + 255]);
  }
  EXPECT_LT(across, inside * 1.5);

  // The GPU images: made only when asked for, R32_FLOAT, holding those values; the set does not hold itself.
  EXPECT_FALSE(resources->permutationNoise.made());
  EXPECT_FALSE(resources->smoothNoise.made());
  const int before = System::Service<ResourceService>::references();
  auto image = resources->smoothNoise.get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(resources->smoothNoise.get(), image);
  EXPECT_EQ(image->format, 41);
  EXPECT_EQ(image->width, 256u);
  const kvtest::Alpha values(*image);
  EXPECT_EQ(std::memcmp(values.values.data(), s, a.size), 0);
  EXPECT_EQ(System::Service<ResourceService>::references(), before);
  EXPECT_FALSE(resources->permutationNoise.made());
}

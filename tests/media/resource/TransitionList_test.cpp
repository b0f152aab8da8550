#include "media/resource/TransitionList.h"

#include <cmath>
#include <optional>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "media/decode/ImageService.h"
#include "media/resource/AngleClipDrawer.h"
#include "media/resource/BlurStage.h"
#include "media/resource/LineClipDrawer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ResourceTest.h"
#include "system/Service.h"
#include "system/Text.h"

namespace {

using Resource::TransitionList;

// A picture of width x height whose grey runs from black at the left to white at the right.
std::string gradientPng(uint32_t width, uint32_t height) {
  kvtest::TempDir dir;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t g = static_cast<uint8_t>(std::lround(255.0 * x / (width - 1)));
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = g;
      p[3] = 255;
    }
  System::ServiceRef<Media::ImageService> images;
  images->saveToFile(dir.wpath() + L"/g.png", pixels.data(), width, height, width * 4,
                     Media::ImageService::PixelFormat::kBgra32, Media::ImageService::Container::kPng, {});
  return kvtest::readFile(dir.file("g.png"));
}

class Transitions : public kvtest::ResourceTest {
 protected:
  void prepare() override {
    dataFile("Transition/b.png", gradientPng(16, 8));
    dataFile("Transition/two.dots.png", gradientPng(32, 8));
    dataFile("Transition/zz.png", "this is no picture");
  }
  const TransitionList::Transition& entry(const std::wstring& name) {
    for (const auto& t : resources->transitions.transitions)
      if (t.name == name) return t;
    throw std::runtime_error("no such transition");
  }
  std::unique_ptr<Media::ResourceBuffer> mask(const std::wstring& name, uint32_t w, uint32_t h, float p,
                                              int softness = 0, bool square = false) {
    return resources->transitions.createWipeMask(entry(name), w, h, p, softness, square);
  }
};

}  // namespace

TEST_F(Transitions, BuiltInWipesThenPicturesByName) {
  const TransitionList& list = resources->transitions;
  const wchar_t* names[] = {L"ワイプ(円)",  L"ワイプ(四角)", L"ワイプ(時計)", L"ワイプ(横)", L"ワイプ(縦)",
                            L"ワイプ(星型)", L"ワイプ(ハート)", L"b", L"two.dots", L"zz"};
  ASSERT_EQ(list.transitions.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(list.transitions[i].name, names[i]);
    EXPECT_EQ(list.names.getText(static_cast<int32_t>(i)), std::wstring(names[i]));
  }
  EXPECT_FLOAT_EQ(list.transitions[0].scale, std::sqrt(2.0f));
  EXPECT_EQ(list.transitions[2].mode, TransitionList::kClock);
  EXPECT_EQ(list.transitions[8].shape, nullptr);
  EXPECT_NE(list.transitions[8].image.find(L"/Transition/two.dots.png"), std::wstring::npos);
}

// Shape wipes grow from nothing at progress 0 to the whole mask at 1; the circle and the diamond pass through the
// mask's corners at 1.
TEST_F(Transitions, ShapeMasksGrowWithTheProgress) {
  const uint32_t w = 120, h = 80;
  struct Case {
    const wchar_t* name;
    double half;  // the share of the mask covered at progress 0.5 (negative: not checked)
  } cases[] = {{L"ワイプ(円)", M_PI / 8}, {L"ワイプ(四角)", 0.5}, {L"ワイプ(星型)", -1}, {L"ワイプ(ハート)", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(System::wideToUtf8(c.name)));
    const kvtest::Alpha none(*mask(c.name, w, h, 0.0f));
    EXPECT_EQ(none.max(), 0.0f);
    const kvtest::Alpha half(*mask(c.name, w, h, 0.5f));
    const kvtest::Alpha full(*mask(c.name, w, h, 1.0f));
    if (c.half >= 0) {
      EXPECT_NEAR(half.sum() / (w * h), c.half, 0.01);
      EXPECT_GT(full.min(), 0.4f);
      EXPECT_GT(full.sum() / (w * h), 0.995);
    }
    EXPECT_NEAR(half.at(w / 2, h / 2), 1.0f, 0.01);
    EXPECT_GT(full.sum(), half.sum());
  }
  // With the square flag the shape keeps its aspect: a circle of 0.4 x 120 x the square root of 2 across.
  const kvtest::Alpha square(*mask(L"ワイプ(円)", w, h, 0.4f, 0, true));
  const double r = 0.4 * 120 * std::sqrt(2.0) / 2;
  EXPECT_NEAR(square.sum(), M_PI * r * r, M_PI * r * r * 0.01);
  EXPECT_EQ(mask(L"ワイプ(円)", 0, 10, 0.5f), nullptr);
}

// A picture's dark pixels are revealed first: nothing at 0, everything at 1.
TEST_F(Transitions, PictureMasksRevealDarkPixelsFirst) {
  const kvtest::Alpha none(*mask(L"b", 32, 8, 0.0f));
  EXPECT_LT(none.max(), 0.001f);
  const kvtest::Alpha all(*mask(L"b", 32, 8, 1.0f));
  EXPECT_GT(all.min(), 0.999f);
  const kvtest::Alpha half(*mask(L"b", 32, 8, 0.5f));
  EXPECT_GT(half.at(1, 4), 0.99f);   // black
  EXPECT_LT(half.at(30, 4), 0.01f);  // white
  for (uint32_t x = 1; x < 32; ++x) EXPECT_LE(half.at(x, 4), half.at(x - 1, 4) + 1e-3f) << x;
  // With the square flag a picture twice as wide as the mask keeps its aspect: only its middle half shows, so the
  // mask's left edge is grey rather than black.
  const kvtest::Alpha wide(*mask(L"two.dots", 16, 8, 0.26f, 0, true));
  const kvtest::Alpha stretched(*mask(L"two.dots", 16, 8, 0.26f, 0, false));
  EXPECT_LT(wide.at(0, 4), stretched.at(0, 4) - 0.2f);
  // A file that is no picture gives no mask.
  EXPECT_EQ(mask(L"zz", 16, 16, 0.5f), nullptr);
}

namespace {

constexpr wchar_t kFan[] = L"扇クリッピング";
constexpr wchar_t kLine[] = L"斜めクリッピング";
constexpr wchar_t kBlur[] = L"ぼかし";

// What the clipping and blur effects were asked to do.
struct Calls {
  std::vector<float> fan, line, blur;
  float clearedAlpha = -1;
};
Calls calls;

class FanProbe : public Effect::EffectBase, public Resource::AngleClipDrawer {
 public:
  FanProbe() : EffectBase(kFan, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<FanProbe>(); }
  void drawClip(Media::ResourceBuffer& image, float base, float range, float x, float y, int blur,
                bool flag) override {
    calls.clearedAlpha = kvtest::Alpha(image).min();
    calls.fan = {base, range, x, y, static_cast<float>(blur), flag ? 1.0f : 0.0f};
  }
};

class LineProbe : public Effect::EffectBase, public Resource::LineClipDrawer {
 public:
  LineProbe() : EffectBase(kLine, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<LineProbe>(); }
  void drawClip(Media::ResourceBuffer& image, float angle, int band, float x, float y, int blur) override {
    calls.clearedAlpha = kvtest::Alpha(image).min();
    calls.line = {angle, static_cast<float>(band), x, y, static_cast<float>(blur)};
  }
};

class BlurProbe : public Effect::EffectBase, public Resource::BlurStage {
 public:
  BlurProbe() : EffectBase(kBlur, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<BlurProbe>(); }
  std::unique_ptr<Media::ResourceBuffer> blur(std::unique_ptr<Media::ResourceBuffer> image, int range, float aspect,
                                              int mode) override {
    calls.blur = {static_cast<float>(range), aspect, static_cast<float>(mode),
                  static_cast<float>(kvtest::Alpha(*image).sum())};
    return std::make_unique<Media::ResourceBuffer>(7, 7);
  }
};

}  // namespace

// The clock and straight wipes and a soft shape edge are drawn by the clipping and blur effects' prototypes.
TEST_F(Transitions, ClockAndStraightWipesDrawThroughTheClippingEffects) {
  // Without the effects registered, the wipe reports them missing.
  try {
    mask(L"ワイプ(時計)", 16, 16, 0.5f);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("default effect not found"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Resource::AngleClipDrawer"), std::string::npos) << e.what();
  }
  Effect::EffectService::setCatalogue({[](Effect::EffectService& registry) {
                                         registry.registerEffect<FanProbe>();
                                         registry.registerEffect<LineProbe>();
                                         registry.registerEffect<BlurProbe>();
                                       },
                                       {},
                                       {}});
  Effect::EffectService registry;
  Effect::EffectService::setCatalogue({});
  calls = Calls();
  auto clock = mask(L"ワイプ(時計)", 40, 20, 0.25f, 3);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->width, 40u);
  EXPECT_EQ(calls.clearedAlpha, 1.0f);  // cleared to opaque black for the clip
  EXPECT_EQ(calls.fan, (std::vector<float>{90, -270, 0, 0, 3, 0}));
  mask(L"ワイプ(横)", 40, 20, 0.75f, 2);
  EXPECT_EQ(calls.line, (std::vector<float>{-90, 0, 10, 0, 2}));
  mask(L"ワイプ(縦)", 40, 20, 0.25f, 0);
  EXPECT_EQ(calls.line, (std::vector<float>{0, 0, 0, -5, 0}));
  // A soft circle: the drawn circle goes to the blur's alpha-edge mode and the blurred image is the mask.
  auto soft = mask(L"ワイプ(円)", 40, 20, 0.5f, 4);
  ASSERT_NE(soft, nullptr);
  EXPECT_EQ(soft->width, 7u);
  ASSERT_EQ(calls.blur.size(), 4u);
  EXPECT_EQ(calls.blur[0], 4.0f);
  EXPECT_EQ(calls.blur[1], 0.0f);
  EXPECT_EQ(calls.blur[2], static_cast<float>(Resource::BlurStage::kAlphaEdge));
  EXPECT_NEAR(calls.blur[3], M_PI / 8 * 40 * 20, 20);
}

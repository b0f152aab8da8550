#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <future>

#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "effects/EffectCatalogue.h"
#include "effects/EffectsTestSupport.h"
#include "effects/camera/CameraControl.h"
#include "effects/camera/CameraLight.h"
#include "effects/camera/CameraLightAmbient.h"
#include "effects/camera/CameraLightBloom.h"
#include "effects/camera/MaterialSetting.h"
#include "effects/output/VideoOutput.h"
#include "render/RenderTestSupport.h"

// The camera control through the renderer's walk: the view, target following and perspective of its objects in
// depth order, its lights and bloom, its preview guides and handles, and its drags.
namespace {

using Effect::CameraControl;
using kvtest::Rgba;
using namespace kvtest::render;

void registerWithBuiltIns(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
  Effect::EffectCatalogue::registerLastEffects(registry);
}

class CameraWalk : public RenderFixture {
 protected:
  CameraWalk() : RenderFixture(&registerWithBuiltIns) {}

  std::pair<std::shared_ptr<Edit::Object>, CameraControl*> camera(int32_t layer = 0) {
    return add<CameraControl>(CameraControl::kName, layer, 0, 30);
  }
  // A rectangle of a straight colour placed by the standard output.
  std::shared_ptr<Edit::Object> rectangle(int32_t layer, uint32_t w, uint32_t h, const Rgba& color, float x = 0,
                                          float y = 0, float z = 0) {
    auto [object, source] = add<ColorSource>(names::kColor, layer, 0, 30);
    source->width = w;
    source->height = h;
    source->color = color;
    auto& output = effectAt<Effect::VideoOutput>(object, 1);
    output.x.setValueAt(x, 0);
    output.y.setValueAt(y, 0);
    output.z.setValueAt(z, 0);
    return object;
  }
  // A preview frame with its anchors.
  kvtest::Pixels preview(int32_t frame, std::vector<Anchor::AnchorItem>* anchors = nullptr) {
    std::promise<std::shared_ptr<Media::ImageBuffer>> done;
    video().requestRenderingFrame(Render::RenderTaskType::Preview, frame,
                                  [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList& list) {
                                    if (anchors) {
                                      for (auto& item : list.items) anchors->push_back(std::move(item));
                                    }
                                    done.set_value(buffer.readImageBuffer());
                                  });
    return kvtest::Pixels(*done.get_future().get());
  }
};

constexpr Rgba kRed = {1, 0, 0, 1};
constexpr Rgba kBlue = {0, 0, 1, 1};

// Orbiting the camera from the front to the back of two overlapping objects turns the picture round and brings
// the other one in front, whatever their layers.
TEST_F(CameraWalk, OrbitingShowsObjectsInDepthOrder) {
  auto [object, cam] = camera();
  rectangle(1, 16, 8, kRed, 10, 0, 0);
  rectangle(2, 24, 12, kBlue, 0, 0, 100);
  // From the front: red (x 34..50) hides the farther blue (x 21..43 at 1024 / 1124 of its size).
  kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(38, 18), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(25, 18), kBlue));
  EXPECT_TRUE(kvtest::near(frame.at(48, 18), kRed));
  // From behind: x is mirrored, red (x 14..30) lies behind the nearer blue (x 19..45).
  cam->z.setValueAt(1024, 0);
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(25, 18), kBlue));
  EXPECT_TRUE(kvtest::near(frame.at(16, 18), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(48, 18), {0, 0, 0, 0}));
}

// With the defaults an object at z = 0 is drawn at its own place and size; twice as far it is half the size.
TEST_F(CameraWalk, TheDefaultCameraKeepsThePictureAndItsPerspective) {
  camera();
  rectangle(1, 16, 8, kRed, -12, 5, 0);
  rectangle(2, 32, 16, kBlue, 12, 0, 1024);
  const kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(32 - 12 - 7, 18 + 5 + 3), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(32 - 12 + 7, 18 + 5 - 3), kRed));
  EXPECT_TRUE(kvtest::near(frame.at(32 - 12 + 9, 18 + 5), {0, 0, 0, 0}));
  // 32 x 16 at z 1024: 16 x 8 around (6, 0).
  EXPECT_TRUE(kvtest::near(frame.at(32 + 6 + 7, 18 + 3), kBlue));
  EXPECT_TRUE(kvtest::near(frame.at(32 + 6 + 9, 18), {0, 0, 0, 0}));
  EXPECT_TRUE(kvtest::near(frame.at(32 + 6, 18 + 5), {0, 0, 0, 0}));
}

// The target follows the object on the named layer; naming the camera's own layer makes it relative to the eye.
TEST_F(CameraWalk, TheTargetFollowsTheNamedLayer) {
  auto [object, cam] = camera();
  rectangle(1, 16, 8, kRed, 20, 0, 0);
  struct Case {
    const char* what;
    float eyeX;
    double layer;  // 1 the first layer
    float offsetZ;
    uint32_t seenAt;  // the rectangle's centre column
  } cases[] = {
      {"no target layer", 0, 0, 0, 52},
      {"following layer 2", 0, 2, 0, 32},
      {"relative to the eye", 20, 1, 5, 32},
      {"following, eye moved", -20, 2, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->x.setValueAt(c.eyeX, 0);
    cam->targetLayer.setValueAt(c.layer, 0);
    cam->targetZ.setValueAt(c.offsetZ, 0);
    const kvtest::Pixels frame = render(0);
    EXPECT_TRUE(kvtest::near(frame.at(c.seenAt, 18), kRed));
    EXPECT_TRUE(kvtest::near(frame.at(c.seenAt - 10, 18), {0, 0, 0, 0}));
  }
}

// The lights shade what the camera sees: the ambient light alone multiplies by its brightness; a directional
// light from the camera's direction adds its colour times N.L and the specular term of its formula. A light
// above 1 brightens in the 8-bit working format too, up to white.
TEST_F(CameraWalk, LightsShadeAFlatObject) {
  auto [object, cam] = camera();
  auto flat = rectangle(1, 40, 20, {0.5f, 0.5f, 0.5f, 1});
  auto& ambient = addFilter<Effect::CameraLightAmbient>(object, Effect::CameraLightAmbient::kName);
  ambient.brightness.setValueAt(20, 0);
  kvtest::Pixels frame = render(0);
  EXPECT_NEAR(frame.at(32, 18)[0], 0.5f * 0.2f, 2e-3f);
  EXPECT_NEAR(frame.at(32, 18)[3], 1.0f, 2e-3f);
  EXPECT_TRUE(kvtest::near(frame.at(2, 2), {0, 0, 0, 0}));  // nothing drawn there: not lit

  auto& light = addFilter<Effect::CameraLight>(object, Effect::CameraLight::kName);
  light.brightness.setValueAt(100, 0);
  auto& material = addFilter<Effect::MaterialSetting>(flat, Effect::MaterialSetting::kName);
  for (float gloss : {0.0f, 70.0f}) {
    SCOPED_TRACE(gloss);
    material.gloss.setValueAt(gloss, 0);
    // N = L = V = (0, 0, -1) at the centre: F = 0.04, D = 1 / a^2, Vis = 1 / 4 with a = (1 - shine)^2.
    const float a = (1.0f - gloss * 0.01f) * (1.0f - gloss * 0.01f);
    const float s = 0.2f + (0.96f + 0.04f / (a * a) * 0.25f);
    frame = render(0);
    const float lit = kvtest::eightBitFormat(frame.format()) ? std::min(0.5f * s, 1.0f) : 0.5f * s;
    EXPECT_NEAR(frame.at(32, 18)[0], lit, 0.01f * s);
    EXPECT_NEAR(frame.at(32, 18)[2], lit, 0.01f * s);
    EXPECT_NEAR(frame.at(32, 18)[3], 1.0f, 2e-3f);
  }
}

// The bloom adds ever wider halos of what is brighter than white around it; without bright parts it adds nothing.
// The 8-bit working format holds nothing brighter than white: there the lit object stays white and no halo grows.
TEST_F(CameraWalk, BloomGlowsAroundBrightParts) {
  auto [object, cam] = camera();
  rectangle(1, 8, 8, {1, 1, 1, 1});
  auto& light = addFilter<Effect::CameraLight>(object, Effect::CameraLight::kName);
  light.brightness.setValueAt(200, 0);
  const kvtest::Pixels plain = render(0);
  const bool eightBit = kvtest::eightBitFormat(plain.format());
  if (eightBit) {
    EXPECT_EQ(plain.at(32, 18)[0], 1.0f);
  } else {
    EXPECT_GT(plain.at(32, 18)[0], 1.5f);
  }
  EXPECT_EQ(plain.at(40, 18)[0], 0.0f);
  auto& bloom = addFilter<Effect::CameraLightBloom>(object, Effect::CameraLightBloom::kName);
  bloom.spread.setValueAt(64, 0);
  const kvtest::Pixels glowing = render(0);
  if (eightBit) {
    EXPECT_EQ(glowing.at(40, 18)[0], 0.0f);
    EXPECT_EQ(glowing.at(32, 18)[0], 1.0f);
  } else {
    EXPECT_GT(glowing.at(40, 18)[0], 0.01f);
    EXPECT_NEAR(glowing.at(40, 18)[0], glowing.at(23, 18)[0], 1e-3f);  // symmetric about the object
    EXPECT_GT(glowing.at(40, 18)[0], glowing.at(50, 18)[0]);           // fading outwards
    EXPECT_GT(glowing.at(32, 18)[0], plain.at(32, 18)[0]);
  }
  light.brightness.setValueAt(0, 0);  // an unlit remainder of 1: nothing brighter than white
  const kvtest::Pixels dim = render(0);
  EXPECT_EQ(dim.at(40, 18)[0], 0.0f);
}

// The preview shows the ground grid against the depth of what was drawn; output frames never do.
TEST_F(CameraWalk, GuidesShowInThePreviewOnly) {
  auto [object, cam] = camera();
  cam->y.setValueAt(-600, 0);  // above the ground (y points down), looking at the origin
  cam->fieldOfView.setValueAt(60, 0);
  rectangle(1, 800, 400, kRed, 0, -200, -300);  // standing on the ground between two grid lines
  const kvtest::Pixels output = render(0);
  std::vector<Anchor::AnchorItem> anchors;
  const kvtest::Pixels guided = preview(0, &anchors);
  const auto opaque = [&](uint32_t x, uint32_t y) { return output.at(x, y)[3] == 1.0f; };
  int grid = 0, covered = 0;
  for (uint32_t y = 1; y < 35; ++y) {
    for (uint32_t x = 1; x < 63; ++x) {
      if (output.at(x, y)[3] == 0.0f && guided.at(x, y)[3] > 0.05f) ++grid;
      // The opaque object hides the grid behind it.
      if (!opaque(x, y) || !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)) continue;
      ++covered;
      EXPECT_TRUE(kvtest::near(guided.at(x, y), output.at(x, y))) << x << ", " << y;
    }
  }
  EXPECT_GT(grid, 100);
  EXPECT_GT(covered, 50);
  // The orbit handle carries the camera's distance, polar angle and azimuth.
  const auto orbit = std::find_if(anchors.begin(), anchors.end(),
                                  [](const Anchor::AnchorItem& item) { return item.kind == Anchor::AnchorItem::kCamera; });
  ASSERT_NE(orbit, anchors.end());
  EXPECT_EQ(orbit->flags, Anchor::AnchorItem::kCameraAnchor);
  EXPECT_NEAR(orbit->reference[CameraControl::kOrbit].x, std::hypot(600.0f, 1024.0f), 0.01f);  // distance
  EXPECT_NEAR(orbit->reference[CameraControl::kOrbit].y, std::atan2(1024.0f, -600.0f), 1e-5f);
  EXPECT_NEAR(orbit->reference[CameraControl::kOrbit].z, std::atan2(0.0f, -1024.0f), 1e-5f);
}

class CameraDrag : public kvtest::CatalogueTest {
 protected:
  void SetUp() override {
    object = std::make_shared<Edit::Object>(0, 30, 0);
    cam = make<CameraControl>(CameraControl::kName);
    object->effects.push_back(cam);
  }
  void TearDown() override { CameraControl::hooks() = {}; }
  // A drag of the orbit handle published for the camera at its default place.
  Anchor::AnchorEvent drag(int32_t dx, int32_t dy) {
    Anchor::AnchorEvent event;
    event.code = Anchor::AnchorEvent::kDragStart;
    event.object = object;
    event.effect = cam;
    event.pointIndex = Anchor::AnchorItem::kAllPoints;
    event.reference[CameraControl::kTargetPosition] = {0, 0, 0, 1};
    event.reference[CameraControl::kOrbit] = {1024.0f, 3.14159265f / 2, 3.14159265f, 0.0f};
    event.dx = dx;
    event.dy = dy;
    return event;
  }
  System::Vector4 eye() const {
    return {static_cast<float>(cam->x.valueAt(0)), static_cast<float>(cam->y.valueAt(0)),
            static_cast<float>(cam->z.valueAt(0)), 1};
  }

  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<CameraControl> cam;
};

// A drag orbits the eye about the target; with Ctrl it changes the distance; the polar angle stops short of the
// poles.
TEST_F(CameraDrag, OrbitsDolliesAndStopsAtThePoles) {
  auto event = drag(100, 0);
  EXPECT_TRUE(cam->anchorEvent(event));
  const float azimuth = 3.14159265f + 100 * 2 * 3.14159265f * 0.0005f;
  EXPECT_NEAR(eye().x, 1024 * std::sin(azimuth), 0.01);
  EXPECT_NEAR(eye().y, 0, 0.01);
  EXPECT_NEAR(eye().z, 1024 * std::cos(azimuth), 0.01);

  bool ctrl = true;
  CameraControl::hooks().isKeyDown = [&](int key) { return key == CameraControl::kKeyControl && ctrl; };
  event = drag(0, 10);
  cam->anchorEvent(event);
  EXPECT_NEAR(eye().z, -1104, 0.01);
  event = drag(0, -1000);
  cam->anchorEvent(event);
  EXPECT_NEAR(eye().z, -4, 0.01);  // never nearer than 4

  ctrl = false;
  event = drag(0, 100000);
  cam->anchorEvent(event);
  EXPECT_NEAR(eye().y, 1024 * std::cos(3.1405928f), 0.01);
  EXPECT_NEAR(eye().z, -1024 * std::sin(3.1405928f), 0.01);
}

// Values that may not be set at the dragged point stay and the no-edit cursor shows.
TEST_F(CameraDrag, PointsThatCannotBeSetStayAsTheyAre) {
  bool refused = false;
  CameraControl::hooks().showNoEditCursor = [&] { refused = true; };
  cam->targetX.values = {0, 0, 0};  // a moving target offset: "every point" cannot be set
  auto event = drag(100, 0);
  cam->anchorEvent(event);
  EXPECT_TRUE(refused);
  EXPECT_EQ(eye().x, 0.0f);
  EXPECT_EQ(eye().z, -1024.0f);
}

}  // namespace

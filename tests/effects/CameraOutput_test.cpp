#include <gtest/gtest.h>

#include <cstring>

#include "effects/RenderTestSupport.h"
#include "effects/output/VideoOutput.h"
#include "render/CameraControlState.h"

namespace {

using kvtest::Rgba;
using System::Matrix4;
using System::Vector4;

// A camera control's state as the camera control effect will keep it.
class CameraStandIn : public Effect::EffectBase, public Render::CameraControlState {
 public:
  CameraStandIn() : EffectBase(L"camera", kControl, kCamera, kCameraControl, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<CameraStandIn>(); }
};

// The perspective of the default view for a 64 x 36 frame, applied after a camera's view.
Matrix4 projection() {
  return {{{2048.0f / 64, 0, 0, 0}, {0, -2048.0f / 36, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0}}};
}

// A light record: type, direction towards the light, colour (times brightness), remainder.
Media::RenderBuffer::LightRecord light(int32_t type, const float color[3], float remainder) {
  Media::RenderBuffer::LightRecord record{};
  const float direction[3] = {0, 0, -1};
  std::memcpy(record.data(), &type, 4);
  std::memcpy(record.data() + 4, direction, 12);
  std::memcpy(record.data() + 16, color, 12);
  std::memcpy(record.data() + 28, &remainder, 4);
  return record;
}

void expectNear(const Rgba& actual, const Rgba& expected) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], kvtest::pictureTolerance(2e-3f)) << "channel " << k;
}

class ObjectOutputCamera : public kvtest::ObjectRenderTest {
 protected:
  void SetUp() override {
    ObjectRenderTest::SetUp();
    camera = std::make_shared<CameraStandIn>();
    cameraObject = std::make_shared<Edit::Object>(0, 100, 0);
    cameraObject->effects.push_back(camera);
    // The default view: the eye 1024 in front of z = 0.
    camera->viewMatrix = Matrix4::translation(0, 0, 1024) * projection();
  }
  // Draws the object through the camera.
  void drawThrough(const std::shared_ptr<Edit::Object>& o, Media::RenderBuffer& frame, int32_t facing = 0) {
    auto context = contextOf(o, frame);
    context.cameraControl = cameraObject;
    context.transform.facing = facing;
    context.renderObject();
    shapeChanged = context.shapeChanged;
  }

  std::shared_ptr<CameraStandIn> camera;
  std::shared_ptr<Edit::Object> cameraObject;
  uint8_t shapeChanged = 0;
};

// Under a camera the nearer surface hides the farther one whichever is drawn last; without one the last wins.
TEST_F(ObjectOutputCamera, DepthDecidesWhatShowsUnderACamera) {
  const Rgba red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, black = {0, 0, 0, 1};
  auto nearer = object({L"標準描画"});
  source(nearer).set(16, 16, red);
  auto farther = object({L"標準描画"});
  source(farther).set(16, 16, green);
  effect<Effect::VideoOutput>(farther, 1).z.setValueAt(100, 0);
  auto frame = kvtest::frameOf(64, 36, black);
  drawThrough(nearer, *frame);
  drawThrough(farther, *frame);
  expectNear(kvtest::readPixels(*frame).at(32, 18), red);
  auto flat = kvtest::frameOf(64, 36, black);
  draw(nearer, *flat);
  draw(farther, *flat);
  expectNear(kvtest::readPixels(*flat).at(32, 18), green);
}

// A camera looking along +x sees an object in the x-y plane edge-on; facing the camera turns it to show its face.
TEST_F(ObjectOutputCamera, FacingTheCameraTurnsTheObjectToTheView) {
  const Rgba blue = {0, 0, 1, 1}, black = {0, 0, 0, 1};
  camera->viewMatrix = Matrix4::lookTo({-1024, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}) * projection();
  camera->viewDirection = {1024, 0, 0, 0};
  auto o = object({L"標準描画"});
  source(o).set(32, 32, blue);
  auto edgeOn = kvtest::frameOf(64, 36, black);
  drawThrough(o, *edgeOn, 0);
  expectNear(kvtest::readPixels(*edgeOn).at(26, 18), black);
  EXPECT_EQ(shapeChanged, 0);
  auto facing = kvtest::frameOf(64, 36, black);
  drawThrough(o, *facing, 3);
  expectNear(kvtest::readPixels(*facing).at(26, 18), blue);
  expectNear(kvtest::readPixels(*facing).at(40, 5), blue);
  EXPECT_EQ(shapeChanged, 1);
  // Only the option list's value 3 turns the object.
  auto other = kvtest::frameOf(64, 36, black);
  drawThrough(o, *other, 1);
  expectNear(kvtest::readPixels(*other).at(26, 18), black);
}

// A translucent surface under a camera goes into the transparent layer; the scope's resolve draws it.
TEST_F(ObjectOutputCamera, TranslucentSurfacesWaitForTheResolve) {
  const Rgba black = {0, 0, 0, 1};
  auto o = object({L"標準描画"});
  source(o).set(16, 16, {1, 0, 0, 1});
  effect<Effect::VideoOutput>(o, 1).transparency.setValueAt(50, 0);
  auto frame = kvtest::frameOf(64, 36, black);
  drawThrough(o, *frame);
  expectNear(kvtest::readPixels(*frame).at(32, 18), black);
  effect<Effect::VideoOutput>(o, 1).resolveTransparency(*frame);
  expectNear(kvtest::readPixels(*frame).at(32, 18), {0.5f, 0, 0, 1});
  expectNear(kvtest::readPixels(*frame).at(5, 5), black);
}

// With lights the drawing keeps normals; the lighting pass multiplies the surfaces by the ambient term: 1 without
// lights, the ambient colours plus the product of every record's remainder.
TEST_F(ObjectOutputCamera, TheLightingPassMultipliesSurfacesByTheAmbientTerm) {
  const float none[3] = {0, 0, 0}, grey[3] = {0.2f, 0.2f, 0.2f};
  struct Case {
    const char* what;
    std::vector<Media::RenderBuffer::LightRecord> lights;
    float factor;
  } cases[] = {
      {"no lights", {}, 1.0f},
      {"one directional", {light(1, none, 0.5f)}, 0.5f},
      {"two directional", {light(1, none, 0.5f), light(1, none, 0.5f)}, 0.25f},
      {"ambient only", {light(0, grey, 0.0f)}, 0.2f},
      {"ambient and directional", {light(0, grey, 0.0f), light(1, none, 0.5f)}, 0.2f},
  };
  const Vector4 corners[4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
  auto o = object({L"標準描画"});
  source(o).set(16, 16, {0.8f, 0.6f, 0.4f, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = kvtest::frameOf(64, 36, {0.5f, 0.5f, 0.5f, 1});
    frame->lights = {light(1, none, 1.0f)};  // lit drawing: normals are kept
    drawThrough(o, *frame);
    frame->lights = c.lights;
    effect<Effect::VideoOutput>(o, 1).applyLights(*frame, corners);
    const auto pixels = kvtest::readPixels(*frame);
    expectNear(pixels.at(32, 18), {0.8f * c.factor, 0.6f * c.factor, 0.4f * c.factor, 1});
    expectNear(pixels.at(3, 3), {0.5f, 0.5f, 0.5f, 1});  // no surface: untouched
  }
}

}  // namespace

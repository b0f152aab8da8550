#include <cmath>
#include <limits>

#include "render/RenderTestSupport.h"
#include "render/ResourceCache.h"

namespace {

using kvtest::Pixels;
using kvtest::Rgba;
using kvtest::near;
using Render::RenderTaskType;
using namespace kvtest::render;

constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kRed = {1, 0, 0, 1};
constexpr Rgba kGreen = {0, 1, 0, 1};
constexpr Rgba kBlue = {0, 0, 1, 1};

// Whether pixel (x, y) of a 64 x 36 frame lies inside a w x h rectangle centred at (cx, cy) from the frame centre.
bool inside(int x, int y, float cx, float cy, float w, float h) {
  const float px = x + 0.5f - 32, py = y + 0.5f - 18;
  return std::fabs(px - cx) < w / 2 && std::fabs(py - cy) < h / 2;
}

::testing::AssertionResult frameIs(const Pixels& pixels, const std::function<Rgba(int, int)>& expected) {
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (auto r = near(pixels.at(x, y), expected(x, y)); !r) return r << " at (" << x << ", " << y << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class VideoWalk : public RenderFixture {};

// One object: its position moves it, its transparency scales its premultiplied colour, a quarter turn swaps its
// sides and the scale doubles it; nothing is drawn outside it.
TEST_F(VideoWalk, AnObjectIsPlacedByItsPositionRotationScaleAndAlpha) {
  auto [object, source] = add<ColorSource>(names::kColor, 0, 0, 10);
  auto& output = effectAt<DrawOutput>(object, 1);
  output.x = 10;
  output.y = -6;
  output.transparency = 0.5f;
  EXPECT_TRUE(frameIs(render(3), [](int x, int y) {
    return inside(x, y, 10, -6, 16, 8) ? Rgba{0.5f, 0, 0, 0.5f} : kClear;
  }));

  output.transparency = 0;
  output.x = output.y = 0;
  output.rz = 90;
  output.scale = 2;
  const Pixels turned = render(3);
  // 16 x 8 turned a quarter and doubled: 16 wide, 32 high. Pixels off the edges only.
  EXPECT_TRUE(near(turned.at(32, 18), kRed));
  EXPECT_TRUE(near(turned.at(25, 18), kRed));
  EXPECT_TRUE(near(turned.at(32, 3), kRed));
  EXPECT_TRUE(near(turned.at(22, 18), kClear));
  EXPECT_TRUE(near(turned.at(42, 18), kClear));
  EXPECT_TRUE(near(turned.at(32, 1), kClear));
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"in 0", "out 0", "in 0", "out 0"}));
}

// A frame without objects still reaches its callback, cleared to transparent black at the scene's size; an
// object outside its frames is not drawn.
TEST_F(VideoWalk, AnEmptyFrameIsClearedAtTheSceneSize) {
  add(names::kColor, 2, 10, 20);
  std::promise<std::pair<uint32_t, uint32_t>> size;
  video().requestRenderingFrame(RenderTaskType::OneOff, 5, [&](int32_t frame, Media::RenderBuffer& buffer,
                                                              Anchor::AnchorList&) {
    EXPECT_EQ(frame, 5);
    size.set_value({buffer.width, buffer.height});
  });
  EXPECT_EQ(size.get_future().get(), (std::pair<uint32_t, uint32_t>{64, 36}));
  EXPECT_TRUE(frameIs(render(9), [](int, int) { return kClear; }));
  EXPECT_TRUE(Journal::get().take().empty());
}

// Later layers are drawn over earlier ones; a filter object applies to the nearest drawn object before it,
// unless another object stands between them; filters on the object's own chain run first.
TEST_F(VideoWalk, FilterObjectsApplyToTheObjectBeforeThem) {
  auto [back, backSource] = add<ColorSource>(names::kColor, 0, 0, 10);
  backSource->tag = 1;
  backSource->width = 64;
  backSource->height = 36;
  backSource->color = kBlue;
  auto [front, frontSource] = add<ColorSource>(names::kColor, 1, 0, 10);
  frontSource->tag = 2;
  auto& own = addFilter<MultiplyFilter>(front, names::kMultiply);
  own.tag = 3;
  own.factor = 0.5f;
  auto [filterObject, filter] = add<MultiplyFilter>(names::kMultiply, 3, 0, 10);
  filter->tag = 4;
  filter->factor = 0.5f;

  // The front object, halved twice, over the blue background (premultiplied over).
  EXPECT_TRUE(frameIs(render(0), [](int x, int y) {
    return inside(x, y, 0, 0, 16, 8) ? Rgba{0.25f, 0, 0.75f, 1} : kBlue;
  }));
  EXPECT_EQ(Journal::get().take(),
            (std::vector<std::string>{"in 1", "out 1", "in 2", "filter 3", "filter 4", "out 2"}));

  // An object between them takes the filter object instead.
  auto [middle, middleSource] = add<ColorSource>(names::kColor, 2, 0, 10);
  middleSource->tag = 5;
  middleSource->width = 4;
  middleSource->height = 4;
  render(0);
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"in 1", "out 1", "in 2", "filter 3", "out 2", "in 5",
                                                             "filter 4", "out 5"}));

  // A filter that gives no image ends the object's chain: no output, nothing drawn.
  own.factor = -1;
  render(0);
  EXPECT_EQ(Journal::get().take(),
            (std::vector<std::string>{"in 1", "out 1", "in 2", "filter 3", "in 5", "filter 4", "out 5"}));
}

// A group control moves the objects of its range; a nested group adds its own move; an object past the range is
// not moved; filters on the group object apply to every object of its range after their own.
TEST_F(VideoWalk, GroupScopesMoveTheirObjects) {
  auto [group, outer] = add<GroupControl>(names::kGroup, 0, 0, 10);
  outer->tag = 10;
  outer->x = 8;
  outer->range.value = 3;
  auto [inGroup, a] = add<ColorSource>(names::kColor, 1, 0, 10);
  a->tag = 1;
  a->width = a->height = 4;
  auto [inner, nested] = add<GroupControl>(names::kGroup, 2, 0, 10);
  nested->tag = 11;
  nested->y = 10;
  nested->range.value = 1;
  auto [inBoth, b] = add<ColorSource>(names::kColor, 3, 0, 10);
  b->tag = 2;
  b->width = b->height = 4;
  b->color = kGreen;
  auto [outside, c] = add<ColorSource>(names::kColor, 5, 0, 10);
  c->tag = 3;
  c->width = c->height = 4;
  c->color = kBlue;

  EXPECT_TRUE(frameIs(render(1), [](int x, int y) {
    if (inside(x, y, 8, 10, 4, 4)) return kGreen;
    if (inside(x, y, 8, 0, 4, 4)) return kRed;
    if (inside(x, y, 0, 0, 4, 4)) return kBlue;
    return kClear;
  }));
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"control 10", "in 1", "out 1", "control 11", "in 2",
                                                             "out 2", "in 3", "out 3"}));
  EXPECT_EQ(nested->enclosingLayer, 0);
  EXPECT_EQ(outer->enclosingLayer, -1);

  // A filter on the outer group object reaches its objects (also through the inner group), not the one past it.
  auto groupFilter = std::make_shared<MultiplyFilter>();
  groupFilter->tag = 20;
  group->effects.push_back(groupFilter);
  render(1);
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"control 10", "in 1", "filter 20", "out 1",
                                                             "control 11", "in 2", "filter 20", "out 2", "in 3",
                                                             "out 3"}));
}

// Objects in a camera's range are collected and drawn after it sorted by depth (a translucent one after the
// opaque ones), then the camera composes, then the objects that do not take part (camera flag off, or the basic
// output) are drawn flat in layer order; a second camera flushes the first one's scope.
TEST_F(VideoWalk, CameraScopesDrawTheirObjectsInDepthOrder) {
  auto [camera, cameraEffect] = add<CameraControl>(names::kCamera, 0, 0, 10);
  cameraEffect->tag = 100;
  auto far = add<ColorSource>(names::kColor, 1, 0, 10);
  far.second->tag = 1;
  effectAt<DrawOutput>(far.first, 1).z = 500;
  auto near = add<ColorSource>(names::kColor, 2, 0, 10);
  near.second->tag = 2;
  effectAt<DrawOutput>(near.first, 1).z = -300;
  auto flat = add<ColorSource>(names::kColor, 3, 0, 10);
  flat.second->tag = 3;
  flat.first->camera = 0;
  auto translucent = add<ColorSource>(names::kColor, 4, 0, 10);
  translucent.second->tag = 4;
  effectAt<DrawOutput>(translucent.first, 1).transparency = 0.5f;
  effectAt<DrawOutput>(translucent.first, 1).z = -800;
  auto middle = add<ColorSource>(names::kColor, 5, 0, 10);
  middle.second->tag = 5;

  render(0);
  // Depth is z / w of the origin through the camera: larger for nearer objects.
  EXPECT_EQ(Journal::get().take(),
            (std::vector<std::string>{"camera-setup 100", "in 2", "out 2", "in 5", "out 5", "in 1", "out 1", "in 4",
                                      "out 4", "camera-flush 100", "in 3", "out 3"}));

  // A second camera flushes the first one's scope before its own begins.
  auto [second, secondEffect] = add<CameraControl>(names::kCamera, 6, 0, 10);
  secondEffect->tag = 200;
  auto last = add<ColorSource>(names::kColor, 7, 0, 10);
  last.second->tag = 7;
  render(0);
  EXPECT_EQ(Journal::get().take(),
            (std::vector<std::string>{"camera-setup 100", "in 2", "out 2", "in 5", "out 5", "in 1", "out 1", "in 4",
                                      "out 4", "camera-flush 100", "in 3", "out 3", "camera-setup 200", "in 7",
                                      "out 7", "camera-flush 200"}));

  // A range of 3 ends the first scope after layer 3; the objects after it are drawn flat in layer order.
  cameraEffect->range.value = 3;
  render(0);
  EXPECT_EQ(Journal::get().take(),
            (std::vector<std::string>{"camera-setup 100", "in 2", "out 2", "in 1", "out 1", "camera-flush 100", "in 3",
                                      "out 3", "in 4", "out 4", "in 5", "out 5", "camera-setup 200", "in 7", "out 7",
                                      "camera-flush 200"}));
}

TEST_F(VideoWalk, ObjectsWithTheBasicOutputAreNeverDrawnThroughTheCamera) {
  auto [camera, cameraEffect] = add<CameraControl>(names::kCamera, 0, 0, 10);
  cameraEffect->tag = 100;
  auto basic = add<ColorSource>(names::kColor, 1, 0, 10);
  basic.second->tag = 1;
  basic.first->effects[1] = std::make_shared<BasicOutput>();
  auto drawn = add<ColorSource>(names::kColor, 2, 0, 10);
  drawn.second->tag = 2;
  render(0);
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"camera-setup 100", "in 2", "out 2", "camera-flush 100",
                                                             "in 1", "out 1"}));
}

// A clipping object is drawn into the clipping layer; the object after it shows only where the clipping layer
// covers, over what the frame held before; clipping objects at the last layers are composed after the walk.
TEST_F(VideoWalk, ClippingObjectsCutTheObjectAfterThem) {
  auto [background, backSource] = add<ColorSource>(names::kColor, 0, 0, 10);
  backSource->width = 64;
  backSource->height = 36;
  backSource->color = kBlue;
  auto [mask, maskSource] = add<ColorSource>(names::kColor, 1, 0, 10);
  mask->clipping = 1;
  maskSource->width = 8;
  maskSource->height = 8;
  maskSource->color = {1, 1, 1, 1};
  auto [image, imageSource] = add<ColorSource>(names::kColor, 2, 0, 10);
  imageSource->width = 32;
  imageSource->height = 16;
  auto expected = [](int x, int y) { return inside(x, y, 0, 0, 8, 8) ? kRed : kBlue; };
  EXPECT_TRUE(frameIs(render(0), expected));

  // An object after the run's end layer is drawn normally.
  auto [after, afterSource] = add<ColorSource>(names::kColor, 3, 0, 10);
  afterSource->width = 4;
  afterSource->height = 4;
  afterSource->color = kGreen;
  effectAt<DrawOutput>(after, 1).x = 20;
  EXPECT_TRUE(frameIs(render(0), [&](int x, int y) { return inside(x, y, 20, 0, 4, 4) ? kGreen : expected(x, y); }));

  // Only clipping objects at the end: composed after the last layer, nothing after them shows.
  image->clipping = 1;
  after->clipping = 1;
  EXPECT_TRUE(frameIs(render(0), [](int, int) { return kBlue; }));
}

// In an interactive preview the clipping layer is shown tinted with the premultiplied mask colour when the
// setting asks for it; never in one-off renders.
TEST_F(VideoWalk, ThePreviewTintsClippingObjects) {
  auto [mask, maskSource] = add<ColorSource>(names::kColor, 0, 0, 10);
  mask->clipping = 1;
  maskSource->width = maskSource->height = 8;
  add(names::kColor, 1, 0, 10);
  const Rgba tint = {video().clippingMaskColor[0], video().clippingMaskColor[1], video().clippingMaskColor[2],
                     video().clippingMaskColor[3]};
  EXPECT_GT(tint[3], 0.0f);
  const Rgba tinted = {kRed[0] * (1 - tint[3]) + tint[0], tint[1], tint[2], 1};
  EXPECT_TRUE(near(render(0, RenderTaskType::Preview).at(32, 18), tinted));
  EXPECT_TRUE(near(render(0, RenderTaskType::OneOff).at(32, 18), kRed));
  video().visibleClippingObject = 0;
  EXPECT_TRUE(near(render(0, RenderTaskType::Preview).at(32, 18), kRed));
}

// A scene object shows another scene's frame, rendered by a nested walk ahead of it; a scene that reaches itself
// (directly or through another scene) is refused with the recursion message and the rest is drawn.
TEST_F(VideoWalk, NestedScenesRenderAndRecursionIsRefused) {
  edit_->setCurrentScene(1);
  Edit::Scene& inner = scene();
  inner.videoWidth = 64;
  inner.videoHeight = 36;
  auto [innerObject, innerSource] = add<ColorSource>(names::kColor, 0, 0, 100, &inner);
  innerSource->color = kGreen;
  innerSource->tag = 7;
  edit_->setCurrentScene(0);
  auto [sceneObject, sceneSource] = add<SceneSource>(names::kScene, 0, 0, 100);
  sceneSource->sceneId = 1;
  EXPECT_TRUE(frameIs(render(4), [](int x, int y) { return inside(x, y, 0, 0, 16, 8) ? kGreen : kClear; }));
  EXPECT_EQ(Journal::get().take(), (std::vector<std::string>{"in 7", "out 7", "scene 0", "out 0"}));

  // Scene 1 shows scene 0, which shows scene 1: the walk of scene 1 inside scene 0's walk refuses scene 0 again.
  auto [back, backSource] = add<SceneSource>(names::kScene, 1, 0, 100, &inner);
  backSource->sceneId = 0;
  backSource->tag = 8;
  EXPECT_TRUE(frameIs(render(4), [](int x, int y) { return inside(x, y, 0, 0, 16, 8) ? kGreen : kClear; }));
  EXPECT_TRUE(log.contains("WARN", "Render::RenderWorkerBase::RenderSection::RenderSection",
                           "recursive scene. index=0 num=2"));
  // A scene that shows itself: refused inside its own walk.
  sceneSource->sceneId = 0;
  EXPECT_TRUE(frameIs(render(4), [](int, int) { return kClear; }));
  EXPECT_TRUE(log.contains("WARN", "Render::RenderWorkerBase::RenderSection::RenderSection",
                           "recursive scene. index=0 num=1"));
}

// A newer interactive preview withdraws the queued ones, while the preview being drawn is finished and delivered:
// a drag that asks faster than frames are drawn sees every frame it waits for, each drawn once. An edit's
// withdrawal stops the running preview at once and leaves nothing behind (edit lock, scene keys, the kept image).
// Playback and one-off requests are never withdrawn.
TEST_F(VideoWalk, OlderPreviewsAreDroppedAndTheNewestIsRendered) {
  auto [first, firstSource] = add<ColorSource>(names::kColor, 0, 0, 10);
  firstSource->tag = 1;
  auto [second, secondSource] = add<ColorSource>(names::kColor, 1, 0, 10);
  secondSource->tag = 2;

  // The first object of the frame held waits until released; the kept image is looked at by the frame after.
  std::atomic<int32_t> holdFrame{1};
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int32_t> lookFrame{-1};
  std::atomic<bool> keptImageFreed{false};
  ColorSource::onInput = [&](Render::VideoRenderContext& context) {
    if (sourceTag(context) != 1) return;
    if (context.frame == holdFrame.exchange(-1)) {
      entered.set_value();
      released.wait();
    }
    if (context.frame == lookFrame.exchange(-1)) keptImageFreed = video().keptImage == nullptr;
  };
  std::mutex mutex;
  std::vector<int32_t> delivered;
  auto record = [&](int32_t frame, Media::RenderBuffer&, Anchor::AnchorList&) {
    std::lock_guard lock(mutex);
    delivered.push_back(frame);
  };
  video().requestRenderingFrame(RenderTaskType::Preview, 1, record);
  entered.get_future().wait();  // frame 1's first object is being drawn
  video().requestRenderingFrame(RenderTaskType::Preview, 2, record);
  video().requestRenderingFrame(RenderTaskType::OneOff, 3, record);
  video().requestRenderingFrame(RenderTaskType::Preview, 4, record);
  release.set_value();
  video().flush();
  EXPECT_EQ(delivered, (std::vector<int32_t>{1, 3, 4}));
  // Frame 1 was drawn whole, then 3 and 4.
  std::vector<std::string> wholeFrames;
  for (int frame = 0; frame < 3; ++frame) wholeFrames.insert(wholeFrames.end(), {"in 1", "out 1", "in 2", "out 2"});
  EXPECT_EQ(Journal::get().take(), wholeFrames);

  // An edit withdraws the preview being drawn: it stops after its first object and is not delivered.
  delivered.clear();
  holdFrame = 5;
  entered = std::promise<void>();
  release = std::promise<void>();
  released = release.get_future().share();
  video().requestRenderingFrame(RenderTaskType::Preview, 5, record);
  entered.get_future().wait();
  video().withdrawPreviews();
  release.set_value();
  video().flush();
  EXPECT_TRUE(delivered.empty());
  std::vector<std::string> journal = Journal::get().take();
  EXPECT_EQ(journal, (std::vector<std::string>{"in 1", "out 1"}));
  lookFrame = 6;
  video().requestRenderingFrame(RenderTaskType::OneOff, 6, record);
  video().flush();
  EXPECT_EQ(delivered, (std::vector<int32_t>{6}));
  EXPECT_TRUE(keptImageFreed);

  // The edit lock is free again: an edit can begin.
  auto edit = std::async(std::launch::async, [&] { auto section = edit_->beginUpdateSection(); });
  ASSERT_EQ(edit.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // No scene key stayed active on the walk thread.
  std::promise<size_t> keys;
  video().getWalkThread().addTask(0, [&] { keys.set_value(video().activeSceneCount()); });
  EXPECT_EQ(keys.get_future().get(), 0u);
}

// Damaged numbers reach the walk as NaN or infinity: nothing crashes and the GPU reports nothing; sizes beyond
// what the GPU holds are limited; objects of one frame and sections of no length still draw.
TEST_F(VideoWalk, BadNumbersAndSizesAreSurvived) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto [camera, cameraEffect] = add<CameraControl>(names::kCamera, 0, 0, 10);
  auto a = add<ColorSource>(names::kColor, 1, 0, 10);
  effectAt<DrawOutput>(a.first, 1).z = nan;
  auto b = add<ColorSource>(names::kColor, 2, 0, 10);
  effectAt<DrawOutput>(b.first, 1).x = inf;
  auto c = add<ColorSource>(names::kColor, 3, 0, 10);
  effectAt<DrawOutput>(c.first, 1).scale = nan;
  auto d = add<ColorSource>(names::kColor, 4, 5, 5);  // one frame
  d.first->sectionOffsets = {0, 0};  // sections of no length
  EXPECT_NO_THROW(render(5));
  EXPECT_EQ(Journal::get().take().size(), 10u);

  scene().videoWidth = 20000;
  scene().videoHeight = 3;
  std::promise<std::pair<uint32_t, uint32_t>> size;
  video().requestRenderingFrame(RenderTaskType::OneOff, 5, [&](int32_t, Media::RenderBuffer& buffer,
                                                              Anchor::AnchorList&) {
    size.set_value({buffer.width, buffer.height});
  });
  EXPECT_EQ(size.get_future().get(), (std::pair<uint32_t, uint32_t>{16384, 3}));
}

// A scene-change style pre-input walks the scene's own lower layers at an earlier frame while the scene's walk is
// active (the key offset keeps it apart from the recursion guard); its picture is complete when the object's
// task runs.
class Prerender : public Effect::EffectBase {
 public:
  static constexpr wchar_t kName[] = L"テスト前描画";
  struct Frame : Render::PreInputBuffer {
    std::shared_ptr<Render::RenderVideoWorker::RenderingBuffer> buffer;
  };
  Prerender() : EffectBase(kName, 4, 1, 5, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Prerender>(); }
  void preInputVideo(Render::VideoRenderContext& context) override {
    auto frame = std::make_shared<Frame>();
    frame->buffer = Render::RenderService::Get().videoWorker.createPreInputBuffer(
        context.scene, context.frame - 1, 1, context.layer - 1);
    buffer = frame->buffer;
  }
  void controlVideo(Render::VideoRenderContext& context) override {
    seen = buffer->renderBuffer->readImageBuffer();
  }
  std::shared_ptr<Render::RenderVideoWorker::RenderingBuffer> buffer;
  std::shared_ptr<Media::ImageBuffer> seen;
};

class VideoPreInput : public RenderFixture {
 protected:
  VideoPreInput() : RenderFixture([](Effect::EffectService& registry) {
    registerTestEffects(registry);
    registry.registerEffect<Prerender>();
  }) {}
};

TEST_F(VideoPreInput, ASceneMayWalkItsOwnLowerLayersAtAnotherFrame) {
  auto [early, earlySource] = add<ColorSource>(names::kColor, 0, 0, 4);
  earlySource->color = kGreen;
  auto [late, lateSource] = add<ColorSource>(names::kColor, 1, 5, 10);
  auto [control, prerender] = add<Prerender>(Prerender::kName, 2, 5, 10);
  render(5);
  ASSERT_TRUE(prerender->seen);
  const Pixels before(*prerender->seen);
  EXPECT_TRUE(near(before.at(32, 18), kGreen));  // frame 4, layers 0 and 1
  EXPECT_FALSE(log.contains("WARN", "Render::RenderWorkerBase::RenderSection::RenderSection",
                            "recursive scene. index=1000000000 num=2"));
}

class ResourceCacheGpu : public RenderFixture {};

// The request's resource cache: least recently used first out once the pixel total passes the limit.
TEST_F(ResourceCacheGpu, KeepsTheMostRecentlyUsedWithinTheLimit) {
  using Image = Render::ResourceCache::Image;
  Render::ResourceCache cache(1000000);
  Image a = std::make_shared<Media::ResourceBuffer>(0, 0);
  Image b = std::make_shared<Media::ResourceBuffer>(0, 0);
  Image c = std::make_shared<Media::ResourceBuffer>(0, 0);
  cache.put("a", a, 307200);
  cache.put("b", b, 307200);
  cache.put("c", c, 307200);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.get("a"), a);  // now the most recently used
  cache.put("d", std::make_shared<Media::ResourceBuffer>(0, 0), 307200);
  EXPECT_EQ(cache.get("b"), nullptr);  // the oldest went
  EXPECT_EQ(cache.get("a"), a);
  // A name stored again replaces its entry.
  cache.put("a", b, 100);
  EXPECT_EQ(cache.get("a"), b);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.getTotal(), 307200 * 2 + 100);
  // One image beyond the limit empties the cache, itself last.
  cache.put("big", a, 2073600);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.getTotal(), 0);
  // Limit 0 keeps nothing; the caller's pointer still holds the image.
  Render::ResourceCache none(0);
  none.put("x", c, 1);
  EXPECT_EQ(none.get("x"), nullptr);
  EXPECT_EQ(c.use_count(), 1);
}


TEST_F(ResourceCacheGpu, GetOrCreateKeepsAnImageOfTheSameSize) {
  Render::ResourceCache cache(1 << 20);
  Render::ResourceCache::Image first = cache.getOrCreate("tempbuffer", 32, 16);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 32u);
  EXPECT_EQ(cache.getOrCreate("tempbuffer", 32, 16), first);
  Render::ResourceCache::Image other = cache.getOrCreate("tempbuffer", 16, 16);
  EXPECT_NE(other, first);
  EXPECT_EQ(cache.get("tempbuffer"), other);
  EXPECT_EQ(cache.getTotal(), 256);
}

}  // namespace

#include <gtest/gtest.h>

#include "edit/UpdateSection.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effects/media/MediaTimelineSupport.h"
#include "effects/media/MovieLoad.h"
#include "effects/media/SceneLoad.h"
#include "render/RenderContext.h"

namespace {

using Effect::EffectEvent;
using Effect::MovieLoad;

// A movie of the tests' plug-in: 3 seconds (90 frames at 30 fps) with 3 seconds of sound.
class MediaClipTiming : public kvtest::MediaTimelineTest {
 protected:
  void SetUp() override {
    MediaTimelineTest::SetUp();
    path = madeUp("movie.kvt", "video=rgb32\nframes=90\nrate=30\naudio=float\nsamplerate=48000\nsamples=144000\n");
  }

  std::shared_ptr<Edit::Object> movie(int32_t start, int32_t end, int32_t layer = 0) {
    std::shared_ptr<Edit::Object> object = place(*scene, MovieLoad::kName, layer, start, end);
    source<MovieLoad>(object).file.setFilePath(path);
    return object;
  }
  Render::RenderContext at(const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    Render::RenderContext context;
    context.setSceneFrame(scene, frame);
    context.setObject(object);
    return context;
  }
  // Sends an item or object event inside an update section, as the windows and commands do.
  bool send(const std::shared_ptr<Edit::Object>& object, int32_t code, const void* data) {
    Edit::UpdateSection section = edit->beginUpdateSection();
    EffectEvent event;
    event.code = code;
    event.section = &section;
    event.object = object.get();
    event.effect = object->effects.front();
    event.data = data;
    return object->effects.front()->itemEvent(event);
  }

  std::wstring path;
};

TEST_F(MediaClipTiming, ANewClipPlaysTheWholeSourceAndHoldsItsLastPicture) {
  auto object = movie(10, 200);
  MovieLoad& m = source<MovieLoad>(object);
  EXPECT_EQ(m.position.movement, registry->getMovieRangeMovement());
  ASSERT_EQ(m.position.values.size(), 2u);
  ASSERT_TRUE(m.loadMediaInfo());
  EXPECT_DOUBLE_EQ(m.length, 3.0);
  EXPECT_EQ(m.getPlayRange(), std::make_pair(0.0, 3.0));
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 10)), 0.0);
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 55)), 1.5);
  // After the media's end: the last picture and no sound.
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 150)), 3.0);
  EXPECT_DOUBLE_EQ(m.getAudioTime(at(object, 55)), 1.5);
  EXPECT_DOUBLE_EQ(m.getAudioTime(at(object, 150)), 4.0);
  EXPECT_DOUBLE_EQ(m.getPlaybackRate(at(object, 55)), 1.0);
  EXPECT_DOUBLE_EQ(m.getElapsedSourceTime(at(object, 55)), 1.5);
}

TEST_F(MediaClipTiming, RangesLoopsSpeedsAndReversePlay) {
  auto object = movie(0, 300);
  MovieLoad& m = source<MovieLoad>(object);
  ASSERT_TRUE(m.loadMediaInfo());
  // Range 2 s to 5 s looped (the source is 3 s long, so the range ends at 3 s).
  m.position.setValueAt(0.5, 0);
  m.position.setValueAt(2.5, 1);
  m.loop.value = true;
  EXPECT_EQ(m.getPlayRange(), std::make_pair(0.5, 2.5));
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 60)), 0.5);  // 0.5 + 2 wraps to the range start
  EXPECT_NEAR(m.getVideoTime(at(object, 75)), 1.0, 1e-9);
  // An end of 0 plays to the source's end; a start past the end is the end.
  m.position.setValueAt(0.0, 1);
  EXPECT_EQ(m.getPlayRange(), std::make_pair(0.5, 3.0));
  m.position.setValueAt(9.0, 0);
  EXPECT_EQ(m.getPlayRange(), std::make_pair(3.0, 3.0));
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 20)), 3.0);

  // Speed -100 without movement, no loop: the first frame is the end (no sound), then it runs backwards.
  m.loop.value = false;
  m.position.setMovement(registry->getNoMoveMovement());
  m.position.setValueAt(0.0, 0);
  m.speed.setValueAt(-100, 0);
  EXPECT_DOUBLE_EQ(m.getVideoTime(at(object, 0)), 3.0);
  EXPECT_DOUBLE_EQ(m.getAudioTime(at(object, 0)), 4.0);
  EXPECT_NEAR(m.getVideoTime(at(object, 30)), 2.0, 1e-9);
  EXPECT_NEAR(m.getAudioTime(at(object, 30)), 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(m.getPlaybackRate(at(object, 30)), -1.0);
  // Reverse and looped stays in (a, b].
  m.loop.value = true;
  EXPECT_NEAR(m.getVideoTime(at(object, 90)), 3.0, 1e-9);
  EXPECT_NEAR(m.getVideoTime(at(object, 91)), 3.0 - 1.0 / 30, 1e-9);
  EXPECT_NEAR(m.getVideoTime(at(object, 120)), 2.0, 1e-9);

  // An animated position is the item's value; the rate's sign follows the direction of the values.
  m.speed.setValueAt(100, 0);
  m.position.setMovement(registry->findMovement(L"直線移動").movement.get());
  m.position.resizeValues(2);
  m.position.setValueAt(2.0, 0);
  m.position.setValueAt(1.0, 1);
  EXPECT_NEAR(m.getVideoTime(at(object, 150)), 1.5, 1e-6);
  EXPECT_DOUBLE_EQ(m.getPlaybackRate(at(object, 150)), -1.0);
}

TEST_F(MediaClipTiming, SpeedPerSection) {
  auto object = movie(0, 89);
  object->addSection(30, nullptr);
  MovieLoad& m = source<MovieLoad>(object);
  ASSERT_TRUE(m.loadMediaInfo());
  m.speed.setMovement(registry->findMovement(L"直線移動").movement.get());
  m.speed.resizeValues(3);
  m.speed.setValueAt(200, 0);
  m.speed.setValueAt(50, 1);
  // Constant inside each section at its first point's value: 30 frames at 2x, then 0.5x.
  EXPECT_NEAR(m.getSourceTimeAtFrame(*scene, object->frames(), 30), 2.0, 1e-9);
  EXPECT_NEAR(m.getSourceTimeAtFrame(*scene, object->frames(), 60), 2.5, 1e-9);
}

TEST_F(MediaClipTiming, ChoosingAFileOrASpeedFitsTheObject) {
  auto object = movie(0, 10);
  EXPECT_TRUE(send(object, EffectEvent::kFileGiven, &path));
  EXPECT_EQ(object->end, 89);  // the whole source at speed 100
  EXPECT_EQ(source<MovieLoad>(object).withAudio.value, 1);
  MovieLoad& m = source<MovieLoad>(object);
  m.speed.setValueAt(200, 0);
  EXPECT_TRUE(send(object, EffectEvent::kItemEdited, &m.speed));
  EXPECT_EQ(object->end, 44);
  // Slower than a tenth: no resizing.
  m.speed.setValueAt(5, 0);
  EXPECT_FALSE(send(object, EffectEvent::kItemEdited, &m.speed));
  EXPECT_EQ(object->end, 44);
  // A file that no reader opens empties the path and tells the user.
  m.file.path = L"/nowhere/clip.kvt";
  EXPECT_FALSE(send(object, EffectEvent::kItemEdited, &m.file));
  EXPECT_TRUE(m.file.path.empty());
}

TEST_F(MediaClipTiming, SplitsAndEdgeDragsKeepTheShownSource) {
  auto object = movie(0, 89);
  MovieLoad& m = source<MovieLoad>(object);
  ASSERT_TRUE(m.loadMediaInfo());
  // The second half of a split at frame 30 starts at what frame 30 showed.
  Edit::Object before(0, 89, 0);
  auto right = movie(30, 89, 1);
  ASSERT_TRUE(send(right, EffectEvent::kSplit, &before));
  EXPECT_NEAR(source<MovieLoad>(right).position.valueAt(0), 1.0, 1e-9);
  EXPECT_NEAR(source<MovieLoad>(right).position.valueAt(1), 3.0, 1e-9);
  auto left = movie(100, 129, 2);  // the first half: its start stays, its range ends after its last frame
  Edit::Object leftBefore(100, 189, 0);
  ASSERT_TRUE(send(left, EffectEvent::kSplit, &leftBefore));
  EXPECT_NEAR(source<MovieLoad>(left).position.valueAt(0), 0.0, 1e-9);
  EXPECT_NEAR(source<MovieLoad>(left).position.valueAt(1), 1.0, 1e-9);

  // The start dragged right by 10 frames at speed 200: the position moves 10 x 2 / 30 s later.
  auto fast = movie(200, 244, 3);
  MovieLoad& f = source<MovieLoad>(fast);
  f.speed.setValueAt(200, 0);
  fast->start = 210;
  const int32_t oldStart = 200;
  ASSERT_TRUE(send(fast, EffectEvent::kStartDragged, &oldStart));
  EXPECT_NEAR(f.position.valueAt(0), 0.667, 1e-9);
  EXPECT_EQ(fast->start, 210);
  EXPECT_EQ(fast->end, 244);  // 35 frames still fit the 2.33 s left at 2x
}

// A scene object: choosing the scene fits the object to that scene's length, a file handed to it changes
// nothing, and a split keeps the shown moment as for files.
TEST_F(MediaClipTiming, SceneObjectsFitToTheSceneAndKeepTheShownMomentOnSplits) {
  std::shared_ptr<Edit::Scene> inner = edit->project.getScene(1);
  inner->videoRate = 30;
  inner->videoScale = 1;
  place(*inner, MovieLoad::kName, 0, 0, 59);
  ASSERT_GT(inner->length, 10);
  auto object = place(*scene, Effect::SceneLoad::kName, 0, 0, 10);
  Effect::SceneLoad& shown = source<Effect::SceneLoad>(object);
  shown.scene.value = 1;
  EXPECT_TRUE(send(object, EffectEvent::kItemEdited, &shown.scene));
  EXPECT_EQ(object->end - object->start + 1, inner->length);
  const int32_t end = object->end;
  EXPECT_FALSE(send(object, EffectEvent::kFileGiven, &path));
  EXPECT_EQ(object->end, end);

  Edit::Object before(0, end, 0);
  auto right = place(*scene, Effect::SceneLoad::kName, 1, 15, end);
  Effect::SceneLoad& half = source<Effect::SceneLoad>(right);
  half.scene.value = 1;
  ASSERT_TRUE(send(right, EffectEvent::kSplit, &before));
  EXPECT_NEAR(half.position.valueAt(0), 0.5, 1e-9);
}

}  // namespace

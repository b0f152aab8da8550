#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/EditCommand.h"
#include "effects/media/MediaTimelineSupport.h"
#include "platform/qt/QtApplication.h"

namespace {

// Dropped files with the program's catalogue and input service: the readers decide what each file becomes.
class DroppedMediaTest : public kvtest::MediaTimelineTest {
 protected:
  // The windows' tests of this program need the toolkit's widget application: it must be the first one made.
  void SetUp() override {
    Platform::QtApplication::ensureWidgets();
    MediaTimelineTest::SetUp();
  }
};

TEST_F(DroppedMediaTest, MediaFilesBecomeObjectsOfTheirKindAndLengthOnSuccessiveLayersAsOneStep) {
  const std::wstring movie = madeUp("clip.kvt", "video=rgb32\nframes=90\nrate=30\n");
  const std::string sound = dir.file("tone.wav");
  kvtest::writeFloatWav(sound, 48000, 2, std::vector<float>(2 * 96000, 0.25f));  // two seconds
  const int32_t steps = scene->undoHistory.getStepCount();

  EXPECT_EQ(Edit::EditCommand::createObjectsFromFiles({movie, System::utf8ToWide(sound)}, 3, 10), 2);
  ASSERT_EQ(scene->getSceneLayer(3).objects.size(), 1u);
  ASSERT_EQ(scene->getSceneLayer(4).objects.size(), 1u);
  const Edit::Object& picture = *scene->getSceneLayer(3).objects[0];
  const Edit::Object& audio = *scene->getSceneLayer(4).objects[0];
  EXPECT_EQ(std::wstring(picture.effects[0]->name), L"動画ファイル");
  EXPECT_EQ(std::wstring(audio.effects[0]->name), L"音声ファイル");
  EXPECT_EQ(picture.start, 10);
  EXPECT_EQ(picture.end, 99);  // 90 frames at the scene's 30 per second
  EXPECT_EQ(audio.start, 10);
  EXPECT_EQ(audio.end, 69);  // two seconds
  EXPECT_EQ(scene->undoHistory.getStepCount(), steps + 1);

  edit->getUndoService().undo();
  EXPECT_TRUE(scene->getSceneLayer(3).objects.empty());
  EXPECT_TRUE(scene->getSceneLayer(4).objects.empty());
}

}  // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "component/setting/SettingTestSupport.h"
#include "component/setting/item/EffectItemFileControl.h"
#include "effects/media/AudioLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MovieLoad.h"
#include "effects/output/MovieOutput.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/WindowInput.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/Text.h"
#include "window/MessageBoxes.h"

namespace {

void registerMediaSources(Effect::EffectService& registry) {
  registry.registerEffect<Effect::VideoOutput>();
  registry.registerEffect<Effect::AudioOutput>();
  registry.registerEffect<Effect::MovieOutput>();
  registry.registerEffect<Effect::MovieLoad>();
  registry.registerEffect<Effect::AudioLoad>();
  registry.registerEffect<Effect::ImageLoad>();
}

// The movie, sound and image sources in the setting window, with the input service and the tests' plug-in.
class MediaFileChoiceTest : public kvtest::SettingFixture {
 protected:
  void SetUp() override {
    registerEffects = &registerMediaSources;
    SettingFixture::SetUp();
    Dialog::installErrorReport();  // errors are shown in boxes, as the program shows them
    ASSERT_TRUE(kvtest::installTestInputPlugin());
    System::Service<Plugin::InputService>::acquire();
  }
  void TearDown() override {
    System::Service<Plugin::InputService>::release();
    System::ErrorReport::install(nullptr, nullptr);
    SettingFixture::TearDown();
  }
  // The texts of the boxes shown once the posted ones have arrived.
  std::vector<std::wstring> boxes() {
    for (int i = 0; i < 20; ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::wstring> texts;
    for (const auto& box : prompt.shown) texts.push_back(box.text);
    prompt.shown.clear();
    return texts;
  }

  kvtest::TempDir dir;
};

// Choosing a file that no reader opens says so and leaves the object the file it had, with what that file told
// it (length, sound); the refusal leaves no undo step.
TEST_F(MediaFileChoiceTest, AFileNoReaderOpensLeavesTheObjectItsFile) {
  const std::string movie = dir.file("clip.kvt");
  kvtest::writeFile(movie, "video=rgb32\nframes=90\nrate=30\naudio=float\nsamplerate=48000\nsamples=144000\n");
  const std::string sound = dir.file("tone.wav");
  kvtest::writePcm16Wav(sound, 48000, 1, std::vector<int16_t>(4800, 0));
  const std::string picture = dir.file("still.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=red:size=8x8", "-frames:v", "1", picture}));
  const std::string noise = dir.file("noise.mp4");
  kvtest::writeFile(noise, kvtest::randomBytes(4096));

  const struct {
    const wchar_t* source;
    std::string good;
  } cases[] = {
      {Effect::MovieLoad::kName, movie}, {Effect::AudioLoad::kName, sound}, {Effect::ImageLoad::kName, picture}};
  int32_t layer = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.good);
    auto object = add(c.source, layer++, 0, 9);
    edit().setFocusObject(object);
    Effect::EffectBase& source = *object->effects.front();
    Effect::EffectItemFile* item = nullptr;
    for (Effect::EffectItem* candidate : source.items) {
      if (auto* file = dynamic_cast<Effect::EffectItemFile*>(candidate)) item = file;
    }
    ASSERT_NE(item, nullptr);
    auto* control = this->control<Component::EffectItemFileControl>(*item);
    ASSERT_NE(control, nullptr);
    const std::wstring good = System::utf8ToWide(c.good);
    control->updateFile(good);
    ASSERT_EQ(item->path, good);
    ASSERT_TRUE(boxes().empty());
    const int32_t steps = undoSteps();
    const int32_t end = object->end;

    for (const std::string& refused : {noise, dir.file("missing.png")}) {
      control->updateFile(System::utf8ToWide(refused));
      EXPECT_EQ(boxes(), std::vector<std::wstring>{L"このファイルには対応していません"});
      EXPECT_EQ(item->path, good);
      EXPECT_EQ(control->valueLabel->text, good.substr(good.rfind(L'/') + 1));
      EXPECT_EQ(undoSteps(), steps);
      EXPECT_EQ(object->end, end);
    }
    if (auto* clip = dynamic_cast<Effect::MovieLoad*>(&source)) {
      EXPECT_EQ(clip->withAudio.value, 1);
      EXPECT_TRUE(clip->hasAudio(0));
      EXPECT_TRUE(clip->loadMediaInfo());
      EXPECT_DOUBLE_EQ(clip->length, 3.0);
    }
  }
}

// The file dialog of an object already on the timeline offers the input service's filter as it is when the
// dialog opens, also after the input plug-ins changed what they serve.
TEST_F(MediaFileChoiceTest, TheDialogOffersTheFilterOfTheMoment) {
  auto object = add(Effect::MovieLoad::kName, 0, 0, 9);
  edit().setFocusObject(object);
  auto* control = this->control<Component::EffectItemFileControl>(
      dynamic_cast<Effect::MovieLoad&>(*object->effects.front()).file);
  ASSERT_NE(control, nullptr);
  Plugin::InputService& input = *Plugin::InputService::instance();
  for (const auto& plugin : input.getPluginList()) {
    if (plugin->name == L"Media Foundation file reader") plugin->setExtList(L"mkv");
  }
  input.updateExtTypeList();
  std::wstring offered;
  Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    offered = dialog.selectedFilter();
    dialog.reject();
  });
  clickAt(*control->labelButton);
  EXPECT_EQ(offered, L"VideoFile (*.avi *.kvt *.mkv)");  // the dialog shows the patterns apart
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "component/EditorProgram.h"
#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerHeaderControl.h"
#include "component/editor/EditLayerObjectControl.h"
#include "component/editor/PlayerNavigateControl.h"
#include "component/editor/PreviewControl.h"
#include "component/editor/PreviewEditComponent.h"
#include "component/editor/SceneButtonControl.h"
#include "component/editor/SceneListComponent.h"
#include "component/editor/VolulmeButtonControl.h"
#include "component/editor/ZoomButtonControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingWindowHooks.h"
#include "component/setting/color/EffectColorCircleControl.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/item/EffectItemBaseControl.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "component/setting/item/EffectItemSceneControl.h"
#include "component/setting/time/EffectTimeSettingComponent.h"
#include "component/setting/time/EffectTimeSettingControl.h"
#include "edit/EditCommand.h"
#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptLoader.h"
#include "effects/anchor/AnchorEffectBase.h"
#include "effects/camera/CameraControl.h"
#include "effects/media/AudioLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MovieLoad.h"
#include "effects/media/SceneLoad.h"
#include "effects/waveform/WaveImageInput.h"
#include "media/draw/StyleColor.h"
#include "media/draw/TextDraw.h"
#include "media/gpu/ImageBuffer.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/ToolkitLanguage.h"
#include "platform/qt/VirtualKey.h"
#include "platform/qt/WindowInput.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "plugin/script/ScriptApi.h"
#include "support/DialogDriver.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Clipboard.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageLoop.h"
#include "system/Process.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/Application.h"
#include "window/FooterBar.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/WindowTest.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TrackBarControl.h"
#include "window/dialog/CacheSizeDialog.h"
#include "window/dialog/FileDialogs.h"
#include "window/dialog/InputPluginSource.h"

namespace {

using Input = Platform::WindowInput;

// The editor started by its own entry, with a fresh main ini store; the case's body runs once everything is
// built, just before the message loop, and the user then closes the main window.
class ProgramWiringTest : public ::testing::Test {
 protected:
  void run(const std::function<void()>& body) {
    Platform::QtApplication::ensureWidgets();
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    bool ran = false;
    Window::Application::setObserver([&](const std::string& event) {
      if (event != "loop") return;
      ran = true;
      Window::WindowService& windows = Window::WindowService::require();
      windows.window()->setGeometry(0, 0, 1400, 1000);
      activate();
      input = std::make_unique<Input>(*windows.window());
      body();
      input.reset();
      System::MessageLoop::postCall([] { Input(*Window::WindowService::require().window()).close(); });
    });
    static int argc = 1;
    static char name[] = "korvane2";
    static char* argv[] = {name, nullptr};
    EXPECT_EQ(Component::runEditor(argc, argv), 0);
    EXPECT_TRUE(ran);
    Window::Application::setObserver({});
    Window::Application::setComponentStages({});
    // What the program leaves installed: later cases of this program start without it.
    Edit::EditHooks::get() = {};
    Setting::SettingService::setMetricsProvider(nullptr);
    Media::TextDraw::setPresetColorLookup(nullptr);
  }

  // Presses reach the elements only while the main window is the active one; the offscreen platform gives the
  // activation back to nothing when a dialog closes.
  static void activate() {
    Platform::NativeWindow& window = *Window::WindowService::require().window();
    window.activate();
    for (int i = 0; i < 200 && !window.isActive(); ++i) wait(5);
  }
  // Runs the loop for a while (the hover timer, posted calls).
  static void wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Input::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }
  static Effect::PaletteManager& palettes() { return Effect::EffectService::instance()->paletteManager; }
  static Edit::Scene& scene() { return *edit().currentScene; }
  static Component::EditComponent& timeline() { return *Component::EditComponent::instance(); }
  static std::shared_ptr<Edit::Object> place(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    section.setObject(nullptr);
    return scene().createObjectByName(effect, layer, start, end);
  }

  kvtest::ScriptedPrompt prompt;
  std::unique_ptr<Input> input;
};

// Every hook of the lower layers' hook sets, each listed by name; a set that gains a hook not listed here fails,
// so a hook cannot join without this check.
struct HookList {
  std::string set;
  size_t bytes;  // the size of the set: its hooks, all std::function of one size
  std::vector<std::pair<std::string, bool>> hooks;
};
#define KV_HOOK(owner, name) \
  { #name, static_cast<bool>(owner.name) }

// Whether the colour tags of texts find the palettes' preset colours, as the tags read them.
bool presetColoursResolve() {
  const Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry || registry->paletteManager.presetColors.empty()) return false;
  for (const auto& [name, preset] : registry->paletteManager.presetColors) {
    System::ColorRGBA color{-1, -1, -1, -1};
    if (!Media::TextDraw::findPresetColor(name, &color)) return false;
    const System::ColorRGBA& expected = preset->color.color;
    if (color.r != expected.r || color.g != expected.g || color.b != expected.b || color.a != expected.a) return false;
  }
  return true;
}

std::vector<HookList> installedHooks() {
  const Edit::EditHooks& e = Edit::EditHooks::get();
  const Effect::EffectHooks& f = Effect::EffectHooks::get();
  const Component::SettingWindowHooks& s = Component::SettingWindowHooks::get();
  const Effect::AnchorEffectBase::Hooks& a = Effect::AnchorEffectBase::hooks();
  const Effect::CameraControl::Hooks& c = Effect::CameraControl::hooks();
  const Plugin::ScriptApi::Hooks& p = Plugin::ScriptApi::hooks();
  return {
      {"EditHooks",
       sizeof(Edit::EditHooks),
       {KV_HOOK(e, stopPlayback), KV_HOOK(e, refreshSettingWindows), KV_HOOK(e, setFooterMessage),
        KV_HOOK(e, askOkCancel), KV_HOOK(e, showApplicationException), KV_HOOK(e, showSceneDialog),
        KV_HOOK(e, showInputStringDialog), KV_HOOK(e, showProjectSaveDialog), KV_HOOK(e, showFrameLengthDialog),
        KV_HOOK(e, showNumberDialog), KV_HOOK(e, isCtrlDown), KV_HOOK(e, getReleaseReceiverCode),
        KV_HOOK(e, setReleaseReceiver), KV_HOOK(e, hasMouseCapture), KV_HOOK(e, getTimelinePointer),
        KV_HOOK(e, showTimeControlTarget), KV_HOOK(e, setRenderViewSetting), KV_HOOK(e, openMediaFormat)}},
      {"EffectHooks",
       sizeof(Effect::EffectHooks),
       {KV_HOOK(f, createControl), KV_HOOK(f, setControlHover), KV_HOOK(f, createObject), KV_HOOK(f, loadObject),
        KV_HOOK(f, setEffect), KV_HOOK(f, loadEffect), KV_HOOK(f, convertTrackValue), KV_HOOK(f, runUpdateSection),
        KV_HOOK(f, findSceneName), KV_HOOK(f, findSceneId), KV_HOOK(f, figureNames), KV_HOOK(f, fontFamilies),
        KV_HOOK(f, defaultFontFamily), KV_HOOK(f, isVideoExtension), KV_HOOK(f, isAudioExtension),
        KV_HOOK(f, canLoadSvg), KV_HOOK(f, openMedia)}},
      {"SettingWindowHooks", sizeof(Component::SettingWindowHooks), {KV_HOOK(s, showTimeControl)}},
      {"AnchorEffectBase::Hooks",
       sizeof(Effect::AnchorEffectBase::Hooks),
       {KV_HOOK(a, clippingIcon), KV_HOOK(a, settingPoint), KV_HOOK(a, showSettingFrame)}},
      {"CameraControl::Hooks",
       sizeof(Effect::CameraControl::Hooks),
       {KV_HOOK(c, buttonIcon), KV_HOOK(c, showNoEditCursor), KV_HOOK(c, isKeyDown)}},
      {"ScriptApi::Hooks",
       sizeof(Plugin::ScriptApi::Hooks),
       {KV_HOOK(p, isSaving), KV_HOOK(p, readAudio), KV_HOOK(p, loadImage), KV_HOOK(p, loadMovieFrame),
        KV_HOOK(p, movieLength), KV_HOOK(p, isImageFile), KV_HOOK(p, isVideoFile), KV_HOOK(p, getCameraParam),
        KV_HOOK(p, setCameraParam)}},
      // Every other process-wide installer that the program's code reads: the lookups, backends, handlers and
      // sources that one layer installs for another. An installer joins this list when it is made.
      {"installers",
       0,
       {{"Effect::EffectService::setCatalogue", Effect::EffectService::hasCatalogue()},
        {"Effect::ScriptLoader::setClasses", Effect::ScriptLoader::hasClasses()},
        {"Effect::ScriptEffect::setShaderCompiler", Effect::ScriptEffect::hasShaderCompiler()},
        {"Media::TextDraw::setPresetColorLookup", presetColoursResolve()},
        {"Window::Application::setComponentStages", Component::EditComponent::instance() != nullptr},
        {"Dialog::InputPluginSource::install", Dialog::InputPluginSource::current() != nullptr},
        {"Dialog::CacheSizeDialog::setTarget", Dialog::CacheSizeDialog::hasTarget()},
        {"Plugin::InputService::openingSign", Plugin::InputService::instance() &&
                                                  Plugin::InputService::instance()->openingSign.begin &&
                                                  Plugin::InputService::instance()->openingSign.end},
        {"Translate::TranslateService::setInformationHandler", Translate::TranslateService::hasInformationHandler()},
        {"Setting::SettingService::setMetricsProvider", Setting::SettingService::hasMetricsProvider()},
        {"System::Process::setConfigReader", System::Process::hasConfigReader()},
        {"System::Log::setSink", System::Log::getSink() != &System::Log::defaultSink},
        {"System::ErrorReport::install", System::ErrorReport::isInstalled()},
        {"System::MessageLoop::install", System::MessageLoop::current() != nullptr},
        {"System::Clipboard::install", System::Clipboard::isInstalled()},
        // The cases answer the boxes with a prompt of their own; the program installs its own only without one.
        {"Platform::ModalPrompt::install", Platform::ModalPrompt::current() != nullptr},
        {"Platform::ToolkitLanguage::use", !Platform::ToolkitLanguage::current().empty()}}},
      // Left out on purpose: what only tests install (Control::ControlTimer::installClock,
      // Plugin::Pipe32Host::setStarter, Window::Application::setObserver and setApplicationExceptionHandler) and
      // values rather than installers (Plugin::LuaInstance::setRunLimits, the output plug-ins' buffer sizes).
  };
}
#undef KV_HOOK

TEST_F(ProgramWiringTest, EveryHookTheLayersCallIsInstalledWhileTheProgramRuns) {
  std::vector<std::string> missing;
  run([&] {
    for (const HookList& list : installedHooks()) {
      if (list.bytes != 0) {
        EXPECT_EQ(list.hooks.size() * sizeof(std::function<void()>), list.bytes) << list.set << ": a hook not listed";
      }
      for (const auto& [name, installed] : list.hooks)
        if (!installed) missing.push_back(list.set + "::" + name);
    }
  });
  EXPECT_EQ(missing, std::vector<std::string>{});
}

// A colour tag names the preset colours of the palettes as they stand: a name given to a palette colour while
// the program runs is found at once, one taken away is unknown again.
TEST_F(ProgramWiringTest, ColourTagsOfTextsNameThePalettesPresetColours) {
  run([&] {
    System::ColorRGBA color{};
    ASSERT_TRUE(Media::TextDraw::findPresetColor(L"red", &color));  // the default palette's
    EXPECT_EQ(std::vector<float>({color.r, color.g, color.b, color.a}), std::vector<float>({1, 0, 0, 1}));
    EXPECT_FALSE(Media::TextDraw::findPresetColor(L"sky", &color));
    EXPECT_FALSE(Media::TextDraw::findPresetColor(L"", &color));

    const std::shared_ptr<Effect::Palette> palette = palettes().findPalette(L"default");
    ASSERT_TRUE(palette);
    palettes().setPresetColorName(*palette, 34, L"sky");  // aqua at three quarters
    ASSERT_TRUE(Media::TextDraw::findPresetColor(L"sky", &color));
    EXPECT_EQ(std::vector<float>({color.r, color.g, color.b}), std::vector<float>({0, 0.75f, 0.75f}));
    palettes().setPresetColorName(*palette, 34, std::nullopt);
    EXPECT_FALSE(Media::TextDraw::findPresetColor(L"sky", &color));
  });
}

// The toolkit's own texts (the file dialog's labels and buttons) are in the language of the program's texts:
// Japanese with the built-in texts, the language a language file is named for after a change of language, and
// Japanese again for a file that translates nothing (the built-in texts still show).
TEST_F(ProgramWiringTest, TheToolkitsOwnTextsFollowTheProgramsLanguage) {
  const std::vector<std::wstring> english = {L"Look in:", L"File name:", L"Files of type:", L"Open", L"Cancel"};
  struct Case {
    const wchar_t* file;      // the language file's title; empty: the built-in texts
    const char* content;      // what it translates
    const wchar_t* language;  // of the toolkit's texts; empty: the toolkit's own English
    const wchar_t* cancel;    // the file dialog's "Cancel"
  };
  const Case cases[] = {
      {L"", "", L"ja_JP", L"キャンセル"},
      {L"English", "[Menu]\nファイル=File\n", L"", L"Cancel"},
      {L"Deutsch", "[Menu]\nファイル=Datei\n", L"de_DE", L"Abbrechen"},
      {L"zh-TW", "[Menu]\nファイル=檔案\n", L"zh_TW", L"取消"},
      {L"Empty", "", L"ja_JP", L"キャンセル"},
  };
  run([&] {
    Translate::TranslateService& translate = *System::Service<Translate::TranslateService>::get();
    for (const Case& c : cases) {
      SCOPED_TRACE(System::wideToUtf8(c.file));
      if (*c.file) {
        kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Language%/") + c.file + L".kvl2"),
                          c.content);
      }
      translate.language = c.file;
      translate.reload();
      EXPECT_EQ(Platform::ToolkitLanguage::current(), c.language);

      std::vector<std::wstring> texts;
      Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
        texts = dialog.texts();
        dialog.reject();
      });
      std::wstring path = System::FileName::getExpandedPath(L"%AppData%/");
      EXPECT_FALSE(Dialog::showOpenFileDialog(path, Dialog::FileDialogs::kProjectFilter));
      std::string shown;
      for (const std::wstring& text : texts) shown += "[" + System::wideToUtf8(text) + "] ";
      const auto has = [&](const std::wstring& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
      };
      EXPECT_TRUE(has(c.cancel)) << shown;
      if (*c.language != L'\0') {
        for (const std::wstring& text : english) EXPECT_FALSE(has(text)) << System::wideToUtf8(text) << " in " << shown;
      }
    }
  });
}

// "レイヤー名を変更" of the layer header's menu and "シーン名を変更" of the scene button's menu open the one-text
// dialog prefilled with the name; what is confirmed there becomes the name.
TEST_F(ProgramWiringTest, TheRenameItemsOfTheTimelineMenusOpenTheTextDialog) {
  struct Case {
    const wchar_t* item;
    std::function<void(int& x, int& y)> point;  // where the menu is opened
    std::function<std::wstring()> name;
  };
  const Case cases[] = {
      {L"レイヤー名を変更",
       [](int& x, int& y) {
         const Component::EditComponent& t = timeline();
         x = t.layerHeader->fullRect.left + 20;
         y = t.layerHeader->fullRect.top + 2 * t.layerHeight + t.layerHeight / 2;  // layer 2
       },
       [] { return scene().getSceneLayer(2).layer->name; }},
      {L"シーン名を変更",
       [](int& x, int& y) {
         const Window::Rect& r = timeline().sceneButton->fullRect;
         x = r.left + r.width / 2;
         y = r.top + r.height / 2;
       },
       [] { return scene().name; }},
  };
  run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(System::wideToUtf8(c.item));
      const std::wstring before = c.name();
      std::wstring title, shownText;
      prompt.chooseMenuItem = [&](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, c.item); };
      Platform::DialogInput::whenShown([&](Platform::DialogWindow& window) {
        title = window.title();
        const auto fields = kvtest::dialogControls(window, Platform::DialogControl::Kind::Edit);
        EXPECT_EQ(fields.size(), 1u);
        if (!fields.empty()) {
          shownText = fields[0]->text();
          fields[0]->setText(L"背景");
        }
        Platform::DialogInput::key(window, 0x0D);  // one field: Enter confirms
      });
      activate();
      int x = 0, y = 0;
      c.point(x, y);
      input->move(x, y);
      input->click(x, y, Input::Right);
      EXPECT_EQ(title, c.item);
      EXPECT_EQ(shownText, before);
      EXPECT_EQ(c.name(), L"背景");
    }
  });
}

// Ctrl+V over the timeline pastes with the copied block's top-left corner at the layer and frame under the
// pointer; with the pointer elsewhere it pastes by the cursor frame.
TEST_F(ProgramWiringTest, APasteLandsAtTheLayerAndFrameUnderThePointer) {
  run([&] {
    const auto copied = place(L"図形", 0, 0, 29);
    edit().setFocusObject(copied);
    Edit::EditCommand::copyObject();
    const Component::EditComponent& t = timeline();
    const Window::Rect& area = t.objectArea->fullRect;
    ASSERT_GT(t.objectArea->visibleRect.width, 300);
    ASSERT_GT(t.objectArea->visibleRect.height, 4 * t.layerHeight);
    const int x = area.left + 250, y = area.top + 3 * t.layerHeight + 4;  // layer 3 of a new project
    const int64_t frame = t.view().frameAt(x - area.left);
    input->move(x, y);
    input->keyDown('V', L"", Input::Control);
    input->keyUp('V', Input::Control);
    ASSERT_EQ(scene().getSceneLayer(3).objects.size(), 1u);
    EXPECT_EQ(scene().getSceneLayer(3).objects.front()->start, frame);
    EXPECT_EQ(scene().getSceneLayer(3).objects.front()->end, frame + 29);
    // Away from the timeline: the block goes below the copied one at the cursor frame (0, inside its range).
    input->move(area.left + 250, 5);
    input->keyDown('V', L"", Input::Control);
    input->keyUp('V', Input::Control);
    ASSERT_EQ(scene().getSceneLayer(1).objects.size(), 1u);
    EXPECT_EQ(scene().getSceneLayer(1).objects.front()->start, 0);
  });
}

// Resting the pointer on the file (or scene) row of a media object shows what the source holds in the tooltip.
TEST_F(ProgramWiringTest, RestingOnAMediaRowShowsItsInformation) {
  kvtest::TempDir dir;
  const std::string png = dir.file("still.png"), movie = dir.file("clip.mp4"), wav = dir.file("tone.wav");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=red:size=8x6", "-frames:v", "1", png}));
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=16x16:rate=30", "-t", "1", "-pix_fmt", "yuv420p",
                              movie}));
  kvtest::writeFloatWav(wav, 48000, 1, std::vector<float>(4800, 0.25f));
  run([&] {
    const auto findRow = +[](Effect::EffectItem* item) -> Component::EffectItemBaseControl* {
      for (const auto& block : Component::SettingComponent::instance()->blocks)
        if (auto* control = block->findItemControl(item)) return control;
      return nullptr;
    };
    {
      auto sub = edit().project.getScene(1);
      sub->name = L"Sub";
    }
    const struct {
      const wchar_t* effect;
      std::string path;  // empty: the scene
      std::vector<std::wstring> expected;
    } cases[] = {
        {L"画像ファイル", png, {System::utf8ToWide(png) + L"\nImage: 8 x 6 \nPlugin: "}},
        {L"動画ファイル", movie, {System::utf8ToWide(movie) + L"\nTotalTime: ", L"\nVideo: 16 x 16 / 30fps / "}},
        {L"音声ファイル", wav, {System::utf8ToWide(wav) + L"\nTotalTime: ", L"\nAudio: 48khz / 1ch / "}},
        {L"音声波形表示", wav, {System::utf8ToWide(wav) + L"\nTotalTime: ", L"\nAudio: 48khz / 1ch / "}},
        {L"シーン", "", {L"Sub\nTotalTime: ", L"\nVideo: 1920 x 1080 / 30fps\n"}},
    };
    int32_t layer = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(System::wideToUtf8(c.effect));
      const auto object = place(c.effect, layer++, 0, 99);
      edit().setFocusObject(object);
      Effect::EffectBase& source = *object->effects.front();
      Effect::EffectItem* item = nullptr;
      if (auto* image = dynamic_cast<Effect::ImageLoad*>(&source)) item = &image->file;
      if (auto* clip = dynamic_cast<Effect::MovieLoad*>(&source)) item = &clip->file;
      if (auto* sound = dynamic_cast<Effect::AudioLoad*>(&source)) item = &sound->file;
      if (auto* wave = dynamic_cast<Effect::WaveImageInput*>(&source)) item = &wave->file;
      if (auto* other = dynamic_cast<Effect::SceneLoad*>(&source)) item = &other->scene;
      ASSERT_TRUE(item);
      Component::EffectItemBaseControl* row = findRow(item);
      ASSERT_TRUE(row);
      if (c.path.empty()) {
        dynamic_cast<Component::EffectItemSceneControl&>(*row).setValue(1);
      } else {
        row->updateFile(System::utf8ToWide(c.path));
      }
      row = findRow(item);
      ASSERT_TRUE(row);
      Window::ToolTips::hide();
      // On the value beside the label button: the row itself is under the pointer there.
      const Window::Rect& r = row->visibleRect;
      ASSERT_GT(r.height, 0);
      const int x = r.left + row->headerWidth + 3 * row->marginWidth + 10, y = r.top + r.height / 2;
      input->move(x - 1, y);
      input->move(x, y);
      for (int i = 0; i < 100 && !Window::ToolTips::isActive(); ++i) wait(20);
      ASSERT_TRUE(Window::ToolTips::isActive());
      const std::wstring& text = Window::ToolTips::text();
      size_t at = 0;
      for (const std::wstring& part : c.expected) {
        const size_t found = text.find(part, at);
        EXPECT_NE(found, std::wstring::npos) << System::wideToUtf8(part) << " in " << System::wideToUtf8(text);
        if (found != std::wstring::npos) at = found + part.size();
      }
      EXPECT_EQ(text.rfind(c.expected.front(), 0), 0u) << System::wideToUtf8(text);
      input->move(x, r.top + r.height + 200);
    }
  });
}

// A key with a command, pressed while a press is held, ends the press's gesture as its release would, in every
// control whose press starts one: nothing stays recording or pressed, an edit made by dragging is one undo step
// (Ctrl+Z takes it back whole), the release that follows changes nothing, and the next drag works.
TEST_F(ProgramWiringTest, AKeyWithACommandEndsAHeldPressAsItsRelease) {
  using Key = Platform::VirtualKey;
  struct Case {
    const char* control;
    std::function<void(int& x, int& y)> point;  // the press point, taken anew for each press
    int dx, dy;
    std::function<std::string()> value;  // what a drag changes; empty when it changes nothing
    bool edits;                          // a drag is an undo step
    std::function<bool()> held;          // the gesture's own state that its end clears
  };
  const auto centre = [](const Window::Rect& r, int& x, int& y) {
    x = r.left + r.width / 2;
    y = r.top + r.height / 2;
  };
  const auto undoSteps = [] { return scene().undoHistory.getStepCount() - scene().undoHistory.undoneCount; };
  run([&] {
    Component::EditComponent& t = timeline();
    Component::PlayerNavigateControl& player = *Component::PreviewEditComponent::instance()->player;
    Component::PreviewControl& preview = *Component::PreviewEditComponent::instance()->preview;
    Window::WindowService& windows = Window::WindowService::require();

    // A figure whose first number item moves under time control: the curve window shows it.
    const auto figure = place(L"図形", 0, 0, 99);
    place(L"図形", 5, 2900, 2999);  // a scene longer than the timeline shows
    Effect::EffectBase& source = *figure->effects.front();
    std::vector<Effect::EffectItemNumber*> numbers;
    for (Effect::EffectItem* item : source.items)
      if (auto* found = dynamic_cast<Effect::EffectItemNumber*>(item)) numbers.push_back(found);
    ASSERT_GE(numbers.size(), 2u);
    Effect::EffectItemNumber& timed = *numbers[0];
    Effect::EffectItemNumber& plain = *numbers[1];  // one slider with its step buttons
    edit().setFocusObject(figure);
    Edit::EditCommand::setMovement(figure, timed, L"直線移動(時間制御)");
    Component::EffectTimeSettingControl& curve = *Component::EffectTimeSettingComponent::instance()->curveControl;
    ASSERT_EQ(curve.itemTarget.item, &timed);
    // A second figure, whose colour the colour window edits.
    const auto painted = place(L"図形", 1, 0, 99);
    Effect::EffectItemColor* paint = nullptr;
    for (Effect::EffectItem* item : painted->effects.front()->items)
      if (!paint) paint = dynamic_cast<Effect::EffectItemColor*>(item);
    ASSERT_TRUE(paint);
    auto& colours = *System::Service<Component::EffectColorSettingComponent>::get();
    colours.setTargetItem({painted, painted->effects.front(), paint});
    Component::EffectColorCircleControl& circle = *colours.circle;
    // The scene list with three scenes; the rows but the first can move.
    edit().project.getScene(1);
    edit().project.getScene(2);
    auto& scenes = *System::Service<Component::SceneListComponent>::get();
    scenes.rebuild();
    windows.makeRoomForClient(scenes);
    scenes.setVisible(true);
    windows.relayout();
    const auto sceneRow = [&scenes]() -> Component::SceneButtonControl& {  // the second row
      return static_cast<Component::SceneButtonControl&>(scenes.list.items[1]->control);
    };
    ASSERT_GE(scenes.list.items.size(), 3u);
    // The plain item's slider in the setting window, scrolled into view (the window may build its rows anew as the
    // cursor moves, so it is looked up each time).
    Component::SettingComponent& settings = *Component::SettingComponent::instance();
    const auto slider = [&]() -> Control::SliderInputControl& {
      Component::EffectItemNumberControl* row = nullptr;
      for (const auto& block : settings.blocks)
        if (!row) row = dynamic_cast<Component::EffectItemNumberControl*>(block->findItemControl(&plain));
      if (!row) throw std::runtime_error("no row of the plain item");
      Control::SliderInputControl& found = *row->firstSlider;
      const int middle = settings.pixelRect.top + settings.pixelRect.height / 2;
      if (found.visibleRect.height < found.fullRect.height)
        settings.scrollTo(settings.scrollBar->viewStart + found.fullRect.top - middle);
      return found;
    };
    ASSERT_TRUE(slider().incrementButton->visible);
    ASSERT_GT(slider().visibleRect.height, 0);

    const Case cases[] = {
        {"curve editor",
         [&](int& x, int& y) {
           const auto p = curve.curve.toPixel(0.25, 0.25);  // the first anchor's handle
           x = curve.fullRect.left + static_cast<int>(p.x);
           y = curve.fullRect.top + static_cast<int>(p.y);
         },
         30, -20, [&] { return timed.toString(); }, true,
         [&] { return curve.drag.kind != Component::TimeControlCurve::kNothing; }},
        {"colour circle",
         [&](int& x, int& y) {
           const Component::ColorCircle& g = circle.geometry;
           x = circle.fullRect.left + g.offsetX + g.squareOffset + g.squareSide / 4;
           y = circle.fullRect.top + g.offsetY + g.squareOffset + g.squareSide / 4;
         },
         20, 20, [&] { return paint->toString(); }, true,
         [&] { return circle.dragZone != Component::ColorCircle::kNone; }},
        {"slider value", [&](int& x, int& y) { centre(slider().valueButton->fullRect, x, y); }, 30, 0,
         [&] { return plain.toString(); }, true, [&] { return slider().changing; }},
        {"slider step button", [&](int& x, int& y) { centre(slider().incrementButton->fullRect, x, y); }, 0, 0,
         [&] { return plain.toString(); }, true, [&] { return slider().changing; }},
        {"layer header",
         [&](int& x, int& y) {
           x = t.layerHeader->fullRect.left + 20;
           y = t.layerHeader->fullRect.top + t.layerHeight / 2;  // layer 0
         },
         0, 2 * t.layerHeight,
         [&] {  // where the figure is, and whether its layer shows (a click would hide it)
           return std::to_string(figure->layer) + "," + std::to_string(scene().getSceneLayer(figure->layer).layer->hide);
         },
         true,
         [&] { return t.layerHeader->layerMoveBegun; }},
        {"object area",
         [&](int& x, int& y) {
           x = t.objectArea->fullRect.left + static_cast<int>(t.view().xOf(50));
           y = t.objectArea->fullRect.top + t.layerHeight / 2;  // layer 0 at frame 50, whichever figure is there
         },
         60, 0,
         [&] { return std::to_string(figure->start) + "," + std::to_string(painted->start); }, true,
         [] { return false; }},
        {"seek bar",
         [&](int& x, int& y) {  // on the bar, away from the thumb: the press seeks, and the drag goes on from there
           const Window::Rect& r = player.seekBar->visibleRect;
           x = r.left + r.width * 3 / 4;
           y = r.top + r.height / 2;
         },
         -40, 0,
         [] { return std::to_string(scene().cursorFrame); }, false, [&] { return player.seekBar->thumb.captured; }},
        {"zoom button", [&](int& x, int& y) { centre(player.zoomButton->fullRect, x, y); }, 0, -40,
         [&] { return std::to_string(*preview.zoom); }, false, [] { return Window::ToolTips::isActive(); }},
        {"volume button", [&](int& x, int& y) { centre(player.volumeButton->fullRect, x, y); }, 0, 30,
         [&] { return std::to_string(player.volumeButton->getValue()); }, false,
         [] { return Window::ToolTips::isActive(); }},
        {"scene row", [&](int& x, int& y) { centre(sceneRow().fullRect, x, y); }, 0, 40,
         [&] {
           std::string order;
           for (const auto& item : scenes.list.items)
             order += std::to_string(static_cast<Component::SceneButtonControl&>(item->control).scene->id);
           return order;
         },
         false, [&] { return sceneRow().pressed; }},
        {"separator",
         [&](int& x, int& y) {
           x = t.pixelRect.left + t.pixelRect.width / 2;
           y = t.pixelRect.top - 2;  // between the timeline and the window above it
         },
         0, -30, [&] { return std::to_string(t.top); }, false,
         [&] { return !windows.separators().list().empty(); }},
        {"scroll bar", [&](int& x, int& y) { centre(t.horizontalBar->thumb.area, x, y); }, 40, 0,
         [] { return std::to_string(scene().displayFrame); }, false, [&] { return t.horizontalBar->thumb.captured; }},
    };
    Undo::UndoService& undo = edit().getUndoService();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.control);
      activate();
      Window::ToolTips::hide();
      int x = 0, y = 0;
      const auto drag = [&](bool key) {
        c.point(x, y);
        input->move(x, y);
        input->press(x, y);
        for (int step = 1; step <= 4; ++step) input->move(x + c.dx * step / 4, y + c.dy * step / 4);
        const std::string dragged = c.value();
        if (key) {
          input->keyDown(Key::Home);  // "先頭のフレームに移動"
          input->keyUp(Key::Home);
          EXPECT_FALSE(undo.recording);
          EXPECT_FALSE(c.held());
          EXPECT_EQ(scene().cursorFrame, 0);  // the command ran
        }
        const std::string ended = c.value();
        input->release(x + c.dx, y + c.dy);
        EXPECT_EQ(c.value(), ended);  // the release after the key changes nothing
        EXPECT_FALSE(undo.recording);
        EXPECT_FALSE(c.held());
        return dragged;
      };
      edit().setCurrentFrame(30);
      const std::string before = c.value();
      const int32_t steps = undoSteps();
      const std::string dragged = drag(true);
      if (!before.empty()) {
        EXPECT_NE(dragged, before);
      }
      EXPECT_EQ(undoSteps(), steps + (c.edits ? 1 : 0));
      if (c.edits) {
        input->keyDown('Z', L"", Input::Control);  // "元に戻す": the whole drag, up to the key
        input->keyUp('Z', Input::Control);
        EXPECT_EQ(c.value(), before);
        EXPECT_EQ(undoSteps(), steps);
      }
      // Another drag, to its release.
      const std::string again = c.value();
      drag(false);
      if (!again.empty()) {
        EXPECT_NE(c.value(), again);
      }
      EXPECT_EQ(undoSteps(), steps + (c.edits ? 1 : 0));
    }
  });
}

}  // namespace

// Loading and saving a project show their message in the footer's progress text and clear only that: the
// footer's own texts (project, scene, size, rates) stay as they were once the save is done.
TEST_F(ProgramWiringTest, SavingShowsItsMessageInTheFooterProgressAndKeepsTheFooterTexts) {
  kvtest::TempDir dir;
  const std::wstring path = System::utf8ToWide(dir.file("footer.kvp2"));
  std::vector<std::string> shown;  // after each message: "progress text | left text"
  std::wstring left, right;
  run([&] {
    Window::FooterBar& footer = *Window::WindowService::require().footer();
    // What the footer shows after each message of the edit model, which still reaches the program's own hook.
    Edit::EditHooks& hooks = Edit::EditHooks::get();
    hooks.setFooterMessage = [&footer, show = hooks.setFooterMessage, &shown](const std::wstring& message) {
      show(message);
      shown.push_back(System::wideToUtf8(footer.progressMessage() + L" | " + footer.leftText()));
    };
    ASSERT_TRUE(edit().saveProject(path, true));  // quiet: no message
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(edit().loadProject(path, false, true));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Loading... | ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1].rfind(" | ", 0), 0u) << shown[1];
    left = footer.leftText();
    right = footer.rightText();
    shown.clear();
    input->keyDown('S', L"", Input::Control);  // "プロジェクトを保存"
    input->keyUp('S', Input::Control);
    const std::string texts = System::wideToUtf8(left);
    EXPECT_EQ(shown, (std::vector<std::string>{"Saving... | " + texts, " | " + texts}));
    EXPECT_EQ(footer.leftText(), left);
    EXPECT_EQ(footer.rightText(), right);
    EXPECT_EQ(footer.progressMessage(), L"");
  });
  // The project's name, its scene and the scene's size and rates make the left text.
  EXPECT_EQ(left, L"footer  Root  1920x1080  30fps  48khz");
}

namespace {

// The footer's colour as the screen shows it, at a point of its strip that no text reaches; 0 when the screen
// cannot be read.
uint32_t footerOnScreen() {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!Window::WindowService::require().window()->grabFromScreen(pixels, width, height) || width <= 0) return 0;
  const int y = height - Window::StyleMetrics::footerHeight + 3;
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(width / 2)] | 0xFF000000u;
}

uint32_t styleColour(const char* key) {
  const System::ColorRGBA c = Resource::StyleColor::colorOf(Resource::StyleColor::value(key).split(",").front());
  const auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
  return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A reader of "*.wait" files whose open notes what the user sees at that moment (the footer's progress text, the
// window's cursor, the footer as the screen shows it), then opens a movie, finds nothing or throws, as the file's
// text says.
class WatchingReader : public Plugin::InputPlugin {
 public:
  WatchingReader() : InputPlugin(L"Watching reader", filterEntry(L"WaitFile", L"*.wait") + L'\0', L"", kVideo) {}

  class Movie : public Plugin::InputFile {
   public:
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t) override { return Media::ImageBuffer::create(87, 16, 16); }
  };
  struct Seen {
    std::wstring footer;
    bool waitCursor = false;
    uint32_t screen = 0;
  };

  std::shared_ptr<Plugin::InputFile> open(const std::wstring& path) override {
    const auto* mouse = System::Service<Window::WindowMouseService>::get();
    seen.push_back({Window::WindowService::require().footer()->progressMessage(),
                    mouse && mouse->windowCursor() == Window::WindowMouseService::Cursor::Wait, footerOnScreen()});
    const std::string what = kvtest::readFile(System::wideToUtf8(path));
    if (what == "throw") throw std::runtime_error("the reader broke");
    if (what != "movie") return {};
    auto file = std::make_shared<Movie>();
    file->flags = Plugin::InputFile::kVideo;
    file->frameCount = 30;
    file->pixelFormat = 87;
    file->width = file->height = 16;
    file->rate = 30;
    file->scale = 1;
    return file;
  }

  std::vector<Seen> seen;
};

}  // namespace

// A dropped file that takes a while to open holds the user-interface thread: before the reader starts, the footer
// names the file and the cursor waits, both already on the screen; afterwards both are as before, whether the
// file opened, was not read or the reader threw.
TEST_F(ProgramWiringTest, ADroppedFileShowsThatTheProgramWaitsWhileItOpens) {
  kvtest::TempDir dir;
  const struct {
    const char* text;
    bool made;
  } cases[] = {{"movie", true}, {"nothing", false}, {"throw", false}};
  run([&] {
    auto reader = std::make_shared<WatchingReader>();
    Plugin::InputService& service = *Plugin::InputService::instance();
    service.registerPlugin("WatchingReader", [&] { return reader; });
    service.updateExtTypeList();
    Window::FooterBar& footer = *Window::WindowService::require().footer();
    const Window::WindowMouseService& mouse = *System::Service<Window::WindowMouseService>::get();
    const Component::EditComponent& t = timeline();
    const Window::Rect& area = t.objectArea->fullRect;
    int32_t layer = 2;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      const std::string name = std::string(c.text) + ".wait";
      kvtest::writeFile(dir.file(name), c.text);
      for (int i = 0; i < 5; ++i) Input::processEvents();
      ASSERT_EQ(footerOnScreen(), styleColour("Footer"));
      reader->seen.clear();
      activate();
      input->dropFiles({System::utf8ToWide(dir.file(name))}, area.left + 250, area.top + layer * t.layerHeight + 4);
      ASSERT_FALSE(reader->seen.empty());
      const WatchingReader::Seen& during = reader->seen.front();
      EXPECT_EQ(System::wideToUtf8(during.footer), "読み込み中: " + name);
      EXPECT_TRUE(during.waitCursor);
      EXPECT_EQ(during.screen, styleColour("FooterProgress"));
      EXPECT_EQ(footer.progressMessage(), L"");
      EXPECT_EQ(mouse.windowCursor(), Window::WindowMouseService::Cursor::Arrow);
      EXPECT_EQ(scene().getSceneLayer(layer).objects.size(), c.made ? 1u : 0u);
      ++layer;
    }
  });
}

// A recording whose file stores no length (a WebM written to a pipe, as a browser's recorder writes it: neither a
// duration nor cues) dropped on the timeline becomes a movie object as long as its pictures, with its sound.
TEST_F(ProgramWiringTest, ARecordingWhoseFileStoresNoLengthDropsAsAMovieOfItsLength) {
  kvtest::TempDir dir;
  const std::string path = dir.file("recording.webm");
  ASSERT_TRUE(kvtest::ffmpegThroughPipe({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30:duration=3", "-f", "lavfi",
                                         "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libvpx",
                                         "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-ac", "2"},
                                        "webm", path));
  const int pictures = static_cast<int>(kvtest::toolFrames(path, "yuyv422", 64, 48, 2).size());
  ASSERT_EQ(pictures, 90);
  run([&] {
    const Component::EditComponent& t = timeline();
    const Window::Rect& area = t.objectArea->fullRect;
    const int32_t layer = 2;
    activate();
    input->dropFiles({System::utf8ToWide(path)}, area.left + 250, area.top + layer * t.layerHeight + 4);
    ASSERT_EQ(scene().getSceneLayer(layer).objects.size(), 1u);
    const Edit::Object& object = *scene().getSceneLayer(layer).objects[0];
    const auto* movie = dynamic_cast<const Effect::MovieLoad*>(object.effects[0].get());
    ASSERT_TRUE(movie);
    EXPECT_EQ(object.end - object.start + 1, pictures);
    EXPECT_EQ(movie->withAudio.value, 1);
  });
}

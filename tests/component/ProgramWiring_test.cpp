#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "component/EditorProgram.h"
#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerHeaderControl.h"
#include "component/editor/EditLayerObjectControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingWindowHooks.h"
#include "component/setting/item/EffectItemBaseControl.h"
#include "component/setting/item/EffectItemSceneControl.h"
#include "edit/EditCommand.h"
#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectHooks.h"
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
#include "media/draw/TextDraw.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/ModalPrompt.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/ToolkitLanguage.h"
#include "platform/qt/WindowInput.h"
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
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/WindowTest.h"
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

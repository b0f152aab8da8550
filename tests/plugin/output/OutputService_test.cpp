#include <atomic>
#include <dlfcn.h>

#include <filesystem>

#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/WindowMessage.h"
#include "plugin/output/ExportTestSupport.h"
#include "plugin/output/ExternalOutputPlugin.h"
#include "plugin/script/ScriptApi.h"
#include "programs/TestOutputPluginState.h"
#include "window/FooterBar.h"

namespace {

using namespace kvtest::output;
using kvtest::TestOutputState;

constexpr int32_t kFrameBytes = kWidth * 3 * kHeight;  // a 24-bit row of 64 pixels needs no padding
constexpr size_t kDumpHeader = 9 * 4;

// The export tests with the test output plug-ins in %Plugin%: the whole one, one without a setting dialog and
// one that exports no table.
class NativeExport : public ExportFixture {
 protected:
  void installPlugins() override {
    installPlugin("kv_test_output.kvo2");
    installPlugin("kv_test_output_noconfig.kvo2");
    installPlugin("kv_test_output_noexport.kvo2");
  }
  void SetUp() override {
    ExportFixture::SetUp();
    // The service loaded the library from %Plugin%; the same path gives the same module and its state.
    const std::string library =
        System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%")) + "/kv_test_output.kvo2";
    module_ = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module_, nullptr) << library;
    control_ = reinterpret_cast<void (*)(int32_t, uint32_t)>(dlsym(module_, "KvTestOutputControl"));
    state_ = reinterpret_cast<const void* (*)()>(dlsym(module_, "KvTestOutputGetState"));
    ASSERT_TRUE(control_ && state_);
    control_(0, 0);
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    ExportFixture::TearDown();
  }

  const TestOutputState& state() const { return *static_cast<const TestOutputState*>(state_()); }
  int32_t indexOf(const std::wstring& name) {
    const auto& list = output().getPluginList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->name == name) return static_cast<int32_t>(i);
    return -1;
  }
  Plugin::OutputPlugin& named(const std::wstring& name) {
    const int32_t index = indexOf(name);
    if (index < 0) throw std::runtime_error("no such plug-in");
    return *output().getPluginList()[static_cast<size_t>(index)];
  }
  // Exports the scene with the test plug-in in the mode into out.dump; returns its path.
  std::string exportDump(int32_t mode) {
    control_(mode, 0);
    const std::string path = dataFolder() + "/out.dump";
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".partial");
    EXPECT_TRUE(exportFile(named(L"テスト出力").makeFile(System::utf8ToWide(path))));
    return path;
  }
  // Whether a record from the index on has the level, the place and a text that begins with the prefix.
  bool logged(size_t from, const std::string& level, const std::string& place, const std::string& prefix) const {
    const auto& records = log.records();
    for (size_t i = from; i < records.size(); ++i) {
      const auto& r = records[i];
      if (r.level == level && r.place == place && r.text.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  std::wstring failureText() const {
    for (const auto& box : prompt.shown)
      if (box.text.find(L"ファイル出力に失敗しました") != std::wstring::npos) return box.text;
    return {};
  }

  void* module_ = nullptr;
  void (*control_)(int32_t, uint32_t) = nullptr;
  const void* (*state_)() = nullptr;
};

// The built-in writers come first, then the libraries; one that exports no table is reported and left out. The
// capability flags and setting texts follow the tables; an index outside the list is an error.
TEST_F(NativeExport, TheWritersAreListedBuiltInFirstThenTheLibraries) {
  const auto& list = output().getPluginList();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]->name, L"AVIファイル出力");
  EXPECT_EQ(list[1]->name, L"PNGファイル出力");
  EXPECT_EQ(list[2]->name, L"JPEGファイル出力");
  Plugin::OutputPlugin& full = named(L"テスト出力");
  Plugin::OutputPlugin& bare = named(L"テスト出力(設定なし)");
  EXPECT_EQ(full.capabilityFlags, 7);
  EXPECT_EQ(bare.capabilityFlags, 3);
  EXPECT_EQ(full.getSettingText(), L"format 0 / 16bit");
  EXPECT_EQ(bare.getSettingText(), L"");
  EXPECT_EQ(full.information, L"test output plug-in");
  EXPECT_EQ(full.fileFilter, std::wstring(L"Dump File (*.dump)\0*.dump\0All File (*.*)\0*.*\0\0", 46));
  // The order setting defaults to the registration index.
  EXPECT_EQ(full.order, indexOf(L"テスト出力"));

  bool reported = false;
  for (const auto& box : prompt.shown) {
    if (box.text.find(L"failed to register output plugin.") == std::wstring::npos) continue;
    reported = true;
    EXPECT_NE(box.text.find(L"GetOutputPluginTable"), std::wstring::npos) << System::wideToUtf8(box.text);
  }
  EXPECT_TRUE(reported);

  try {
    output().outputFile(static_cast<int32_t>(list.size()));
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not found output plugin."), std::string::npos) << e.what();
  }
}

// From the menu entry: the save dialog carries the plug-in's row, whose button calls the plug-in's setting
// function with the row's window and the library; the plug-in then gets the scene's numbers and pulls every
// frame (bottom-up 24-bit rows as rendered) and every sample in pieces that cross frame boundaries. While it
// runs a script sees that a file is being saved.
TEST_F(NativeExport, APluginChosenFromTheMenuGetsTheSceneAndEverySample) {
  makeScene(4);
  const std::wstring path = System::FileName::getExpandedPath(L"%AppData%") + L"/menu.dump";
  std::wstring summary;
  Platform::WindowHandle* rowWindow = nullptr;
  Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    Platform::DialogInput::clickRowButton(dialog);
    summary = dialog.row()->itemText(Platform::FileDialogRow::kSummaryText);
    rowWindow = dialog.row()->handle();
    dialog.selectFile(path);
    dialog.accept();
  });
  bool savingSeen = false;
  ColorSource::onInput = [&](Render::VideoRenderContext&) {
    const auto& saving = Plugin::ScriptApi::hooks().isSaving;
    if (saving && saving()) savingSeen = true;
  };
  output().outputFile(indexOf(L"テスト出力"));
  ASSERT_TRUE(waitFor([this] { return !output().isRunning(); }));
  ASSERT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed) << System::wideToUtf8(failureText());
  EXPECT_TRUE(savingSeen);
  EXPECT_FALSE(Plugin::ScriptApi::hooks().isSaving());

  EXPECT_EQ(state().configCalls, 1);
  EXPECT_EQ(state().configParent, static_cast<void*>(rowWindow));
  EXPECT_NE(state().configParent, nullptr);
  EXPECT_EQ(state().configInstance, module_);
  EXPECT_EQ(summary, L"format 0 / 16bit");

  const OUTPUT_INFO& info = state().info;
  EXPECT_EQ(info.infoFlags, 3);
  EXPECT_EQ(info.frameWidth, kWidth);
  EXPECT_EQ(info.frameHeight, kHeight);
  EXPECT_EQ(info.frameRate, 30);
  EXPECT_EQ(info.frameScale, 1);
  EXPECT_EQ(info.frameCount, 4);
  EXPECT_EQ(info.audioRate, 48000);
  EXPECT_EQ(info.audioChannels, 2);
  EXPECT_EQ(info.audioSampleCount, 6400);
  EXPECT_EQ(std::string(state().savePath), System::wideToUtf8(path));

  const std::string dump = kvtest::readFile(System::wideToUtf8(path));
  ASSERT_EQ(dump.size(), kDumpHeader + 4 * size_t(kFrameBytes) + 6400 * 4);
  for (int i = 0; i < 4; ++i) {
    // Bottom-up BGR against top-down RGB.
    const std::string rgb = renderRgb(i);
    const char* frame = dump.data() + kDumpHeader + size_t(i) * kFrameBytes;
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y) {
      const char* row = frame + size_t(kHeight - 1 - y) * kWidth * 3;
      for (int x = 0; x < kWidth * 3; x += 3) {
        const size_t at = size_t(y) * kWidth * 3 + x;
        same = same && row[x] == rgb[at + 2] && row[x + 1] == rgb[at + 1] && row[x + 2] == rgb[at];
      }
    }
    EXPECT_TRUE(same) << "frame " << i;
  }
  const auto* samples = reinterpret_cast<const int16_t*>(dump.data() + kDumpHeader + 4 * size_t(kFrameBytes));
  for (int k = 0; k < 6400; ++k) {
    ASSERT_EQ(samples[2 * k], rampSample(k)) << "sample " << k;
    ASSERT_EQ(samples[2 * k + 1], -rampSample(k)) << "sample " << k;
  }
  EXPECT_TRUE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file complete"));
  EXPECT_EQ(windows().footer()->leftText(), L"ファイル出力が完了しました");
}

// When an export ends, what the render path kept for frames in flight goes and what the preview's next frame needs
// stays: the texture pool and the upload memory keep no more than the export's last frame asked for, not what a
// larger scene left before it.
TEST_F(NativeExport, WhatTheExportKeptForFramesInFlightGoesWhenItEnds) {
  makeScene(4);
  Gpu::Device& device = *direct3D_->device;
  Gpu::Context& context = *direct3D_->context;
  leaveLargeFramesInThePools(device, context);
  exportDump(0);
  ASSERT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed) << System::wideToUtf8(failureText());
  render_->videoWorker.flush();
  // A 64 x 36 frame asks for a few hundred kilobytes; the upload memory keeps one chunk.
  EXPECT_LT(device.keptTextureBytes(), uint64_t{1} << 20);
  EXPECT_LE(context.keptUploadBytes(), uint64_t{1} << 20);
}

// A plug-in that reports failure, one that faults inside its output function, and a frame that renders no
// picture (the plug-in gets black and writes on) all fail the export: it is logged as failed, the box names
// why, and what the plug-in wrote is kept only under the ".partial" name.
TEST_F(NativeExport, AFailingPluginOrAMissingFrameFailsTheExport) {
  makeScene(4);
  struct Case {
    const char* what;
    int32_t mode;
    int32_t missingFrame;
    const wchar_t* reason;
    bool wroteSomething;  // the fault comes before the plug-in opens its file
  };
  const Case cases[] = {
      {"returns false", 1, -1, L"could not write the file", true},
      {"faults", 2, -1, L"table.func_output", false},
      {"misses a frame", 0, 2, L"frame = 2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompt.shown.clear();
    windows().footer()->setText(L"", L"");
    const size_t from = log.records().size();
    if (c.missingFrame >= 0) failFrame(c.missingFrame);
    const std::string path = exportDump(c.mode);
    EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Failed);
    const std::wstring text = failureText();
    EXPECT_NE(text.find(c.reason), std::wstring::npos) << System::wideToUtf8(text);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::exists(path + ".partial"), c.wroteSomething);
    EXPECT_FALSE(logged(from, "INFO", "Plugin::OutputService::outputFileEnd", "export file complete"));
    EXPECT_TRUE(logged(from, "ERROR", "Plugin::OutputService::outputFileEnd", "export file failed"));
    EXPECT_EQ(windows().footer()->leftText(), L"");
    if (c.missingFrame < 0) {
      // The program goes on after the plug-in's failure: the next export completes.
      exportDump(0);
      EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed);
    }
  }
}

// Escape on the locked main window asks once; yes sets the abort that the plug-in polls, and the export ends
// as cancelled without the completion notice.
TEST_F(NativeExport, EscapeAndYesAbortsTheExport) {
  makeScene(4);
  control_(3, 0);
  const std::string path = dataFolder() + "/abort.dump";
  output().startExport(named(L"テスト出力").makeFile(System::utf8ToWide(path)));
  ASSERT_TRUE(waitFor([this] {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(state().framesWritten)).load() >= 1;
  }));
  prompt.answers.push_back(Platform::ModalPrompt::AnswerCancel);
  Platform::WindowMessage escape{};
  escape.type = Platform::WindowMessage::Type::KeyDown;
  escape.key = 27;
  output().confirmAbort(escape);
  EXPECT_TRUE(output().isRunning());
  EXPECT_EQ(output().runningFile()->abort.load(), 0);
  prompt.answers.push_back(Platform::ModalPrompt::AnswerOk);
  output().confirmAbort(escape);
  ASSERT_TRUE(waitFor([this] { return !output().isRunning(); }));
  EXPECT_EQ(state().abortSeen, 1);
  EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Cancelled);
  EXPECT_TRUE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file cancel"));
  EXPECT_NE(windows().footer()->leftText(), L"ファイル出力が完了しました");
}

// Requests the editor cannot serve get empty answers, not a crash: an unknown picture format a zero-filled
// frame, an unknown sound format no samples, a read past the end only the samples that exist.
TEST_F(NativeExport, BadRequestsGetEmptyAnswers) {
  makeScene(2);
  exportDump(4);
  EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed);
  EXPECT_EQ(state().badVideoZeros, kFrameBytes);
  EXPECT_EQ(state().readBadFormat, 0);
  EXPECT_EQ(state().readPastEnd, 10);
}

}  // namespace

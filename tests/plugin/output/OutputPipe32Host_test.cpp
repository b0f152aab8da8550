// The legacy output client with the real 32-bit host and the legacy test plug-in
// (tests/programs/LegacyOutputPlugin.cpp), in real exports of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "plugin/Pipe32TestSupport.h"
#include "plugin/output/ExportTestSupport.h"
#include "plugin/output/OutputPipe32.h"

namespace {

using namespace kvtest::output;
using Outcome = Plugin::OutputService::Outcome;

constexpr int kFrameBytes = kWidth * 3 * kHeight;

// Two copies of the legacy plug-in, "a.kvo" and "b.kvo", registered by the output service, and "c.kvo", which is
// not a 32-bit library.
class OutputPipe32Host : public ExportFixture {
 protected:
  void SetUp() override {
    if (!kvtest::pipe32::Hosts::legacyBuilt()) GTEST_SKIP() << "the 32-bit hosts and legacy plug-ins are not built";
    ExportFixture::SetUp();
  }
  void TearDown() override {
    if (render_) ExportFixture::TearDown();
  }
  void installPlugins() override {
    kvtest::pipe32::Hosts::installLegacy("kv_test_legacy.kvo", "a.kvo");
    kvtest::pipe32::Hosts::installLegacy("kv_test_legacy.kvo", "b.kvo");
    // A 64-bit library is no plug-in the host can load.
    installPlugin("kv_test_output.kvo2");
    std::filesystem::rename(pluginFile("kv_test_output.kvo2"), pluginFile("c.kvo"));
  }
  std::vector<Plugin::OutputPipe32*> legacy() {
    std::vector<Plugin::OutputPipe32*> found;
    for (const auto& plugin : output().getPluginList())
      if (auto* pipe = dynamic_cast<Plugin::OutputPipe32*>(plugin.get())) found.push_back(pipe);
    return found;
  }
  int32_t indexOf(const Plugin::OutputPipe32* wanted) {
    const auto& list = output().getPluginList();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == wanted) return static_cast<int32_t>(i);
    return -1;
  }
  std::string pluginFile(const std::string& name) {
    return System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%/")) + name;
  }

  kvtest::pipe32::Hosts hosts;
};

// Each copy has its own host; a file the host cannot load is reported. The setting dialog runs in the copy's own host; an export chosen from the menu
// writes the frames and samples that the render gives.
TEST_F(OutputPipe32Host, TwoCopiesHaveTwoHostsAndAnExportWritesTheRender) {
  const std::vector<Plugin::OutputPipe32*> plugins = legacy();
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[0]->fileName, L"a.kvo");
  EXPECT_EQ(plugins[1]->fileName, L"b.kvo");
  // c's host could not load it: reported and skipped, its host ended.
  EXPECT_EQ(hosts.started, 3);
  bool reported = false;
  for (const auto& box : prompt.shown) {
    if (box.text.find(L"failed to register output plugin. [Plugin::OutputPipe32]") != 0) continue;
    reported = true;
    EXPECT_NE(box.text.find(L"load plugin failed."), std::wstring::npos) << System::wideToUtf8(box.text);
  }
  EXPECT_TRUE(reported);
  EXPECT_NE(plugins[0]->process.processId, plugins[1]->process.processId);
  for (Plugin::OutputPipe32* plugin : plugins) {
    EXPECT_TRUE(plugin->process.isAlive());
    EXPECT_EQ(plugin->name, L"KV Test Legacy Output");
    EXPECT_EQ(plugin->information, L"Test output 1.0");
    EXPECT_EQ(plugin->capabilityFlags, 7);
    EXPECT_EQ(plugin->fileFilter, std::wstring(L"Legacy test output (*.kvtout)\0*.kvtout\0\0", 40));
  }

  makeScene(3);
  const std::string path = dataFolder() + "/render.kvtout";
  bool hadRow = false;
  Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    hadRow = dialog.row() != nullptr;  // flags 7: the save dialog has the plug-in's row
    // The row's "Setting" runs the dialog in a's host only; the editor waits for it with its loop running.
    Platform::DialogInput::clickRowButton(dialog);
    dialog.selectFile(System::utf8ToWide(path));
    dialog.accept();
  });
  output().outputFile(indexOf(plugins[0]));
  ASSERT_TRUE(waitFor([this] { return !output().isRunning(); }, 60000));
  ASSERT_EQ(output().lastOutcome(), Outcome::Completed);
  EXPECT_TRUE(hadRow);
  EXPECT_EQ(kvtest::readFile(pluginFile("a.kvo.config")).rfind("owner=", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(pluginFile("b.kvo.config")));

  const std::string written = kvtest::readFile(path);
  std::istringstream in(written);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "info 64 36 30 1 3 6912 48000 2 4800 4");
  for (int f = 0; f < 3; ++f) {
    std::getline(in, line);
    ASSERT_EQ(line, "frame " + std::to_string(f) + " " + std::to_string(kFrameBytes));
    std::string frame(kFrameBytes, '\0');
    in.read(frame.data(), kFrameBytes);
    // Bottom-up BGR rows against the render's top-down RGB.
    const std::string rgb = renderRgb(f);
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y) {
      const char* row = frame.data() + static_cast<size_t>(kHeight - 1 - y) * kWidth * 3;
      for (int x = 0; x < kWidth * 3; x += 3) {
        const size_t at = static_cast<size_t>(y) * kWidth * 3 + x;
        same = same && row[x] == rgb[at + 2] && row[x + 1] == rgb[at + 1] && row[x + 2] == rgb[at];
      }
    }
    EXPECT_TRUE(same) << "frame " << f;
  }
  std::getline(in, line);
  ASSERT_EQ(line, "audio 0 4800");
  std::vector<int16_t> samples(4800 * 2);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  for (int k = 0; k < 4800; ++k) {
    ASSERT_EQ(samples[2 * k], rampSample(k)) << "sample " << k;
    ASSERT_EQ(samples[2 * k + 1], -rampSample(k)) << "sample " << k;
  }
  std::getline(in, line);
  EXPECT_EQ(line, "end 0");
  EXPECT_TRUE(plugins[0]->process.isAlive());
}

// The second copy's host serves its own exports: frames in the forms the host maps, a form it does not map
// (the plug-in then gets no frame and the export goes on), and a plug-in that crashes inside its output
// function (the export fails, the host serves the next one), and a frame that renders no picture.
TEST_F(OutputPipe32Host, FramesInOtherFormsAndACrashingPlugin) {
  makeScene(2);
  Plugin::OutputPipe32& plugin = *legacy().at(1);
  struct Case {
    const char* name;
    Outcome outcome;
    const char* firstFrame;  // the line written for frame 0
  } cases[] = {
      {"yuy2", Outcome::Completed, "frame 0 4608"},  // 64 x 2 x 36
      {"rgba", Outcome::Completed, "frame 0 null"},
      {"crash", Outcome::Failed, nullptr},
      {"plain", Outcome::Completed, "frame 0 6912"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dataFolder() + "/" + c.name + ".kvtout";
    ASSERT_TRUE(exportFile(plugin.makeFile(System::utf8ToWide(path)), 60000));
    EXPECT_EQ(output().lastOutcome(), c.outcome);
    if (!c.firstFrame) continue;
    const std::string written = kvtest::readFile(path);
    EXPECT_NE(written.find(std::string("\n") + c.firstFrame + "\n"), std::string::npos);
    EXPECT_NE(written.find("end 0\n"), std::string::npos);
  }
  // A frame the render cannot make reaches the plug-in as no frame, and the export fails; what the plug-in wrote
  // is kept under the partial name.
  failFrame(1);
  const std::string path = dataFolder() + "/missing.kvtout";
  ASSERT_TRUE(exportFile(plugin.makeFile(System::utf8ToWide(path)), 60000));
  EXPECT_EQ(output().lastOutcome(), Outcome::Failed);
  const std::string partial = kvtest::readFile(path + ".partial");
  // Frame 0's bytes end right before the line.
  EXPECT_NE(partial.find("frame 1 null\n"), std::string::npos);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "getVideo() failed. in Plugin::OutputPipe32Process::ControlSection::getVideo()"));
  EXPECT_TRUE(plugin.process.isAlive());
}

}  // namespace

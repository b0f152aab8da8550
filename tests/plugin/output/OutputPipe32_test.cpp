#include "plugin/output/OutputPipe32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/qt/DialogInput.h"
#include "platform/qt/FileDialog.h"
#include "plugin/Pipe32TestSupport.h"
#include "plugin/output/ExportTestSupport.h"
#include "plugin/output/OutputPipe32File.h"

namespace {

using namespace kvtest::output;
using kvtest::pipe32::loadReply;
using Outcome = Plugin::OutputService::Outcome;

// The command 10 of a three-frame export of the 64 x 36 scene as the scripted host reads it.
constexpr const char* kExportRequest = "expect 10\nstring\nint\nint\nint\nint\nint\nint\nint\n";

// The editor's side of the output host's protocol, against the scripted host, in a real export of the scene.
class OutputPipe32Test : public ExportFixture {
 protected:
  std::shared_ptr<Plugin::OutputPipe32> load(const std::string& lines) {
    hosts.script("pipe32kvo", loadReply(3) + lines);
    return std::make_shared<Plugin::OutputPipe32>(L"fake.kvo");
  }
  // The file comes from the save dialog (createFile); hadRow tells whether it showed the plug-in's row.
  std::shared_ptr<Plugin::OutputFile> exportWith(Plugin::OutputPipe32& plugin, bool abort = false) {
    const std::wstring path = System::utf8ToWide(dataFolder() + "/out.fko");
    Platform::DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
      hadRow = dialog.row() != nullptr;
      dialog.selectFile(path);
      dialog.accept();
    });
    std::shared_ptr<Plugin::OutputFile> file = plugin.createFile();
    if (!file) {
      ADD_FAILURE() << "no file chosen";
      return plugin.makeFile(path);
    }
    file->abort = abort ? 1 : 0;
    EXPECT_TRUE(exportFile(file, 30000));
    return file;
  }

  kvtest::pipe32::Hosts hosts;
  bool hadRow = true;
};

// Frame 0 asked for in format 0 (no form the host maps): size 0, an empty block, and the export goes on with a
// progress report, frame 1 as a 24-bit bitmap, 1600 samples, the abort question and the end.
TEST_F(OutputPipe32Test, TheExportAnswersEveryRequestOfTheHost) {
  makeScene(3);
  const std::string requests = std::string(kExportRequest) +
                               "send 21\nsend 0\nsend 0\nint\nblock\n"
                               "send 24\nsend 10\nsend 100\n"
                               "send 21\nsend 1\nsend 88\nint\nblock\n"
                               "send 22\nsend 0\nsend 1600\nint\nint\nblock\n"
                               "send 23\nint\n"
                               "send 20\nsend 1\n";
  for (bool abort : {false, true}) {
    SCOPED_TRACE(abort);
    auto plugin = load(requests);
    EXPECT_EQ(plugin->capabilityFlags, 3);
    EXPECT_EQ(plugin->name, L"Fake");
    EXPECT_EQ(plugin->fileFilter, std::wstring(L"Fake (*.fk)\0*.fk\0\0", 18));
    // Flags 3: no setting dialog, so no command 2 (the host expects the export next).
    plugin->showSetting();
    std::shared_ptr<Plugin::OutputFile> file = exportWith(*plugin, abort);
    EXPECT_FALSE(hadRow);  // no setting dialog: the save dialog has no row for it
    EXPECT_EQ(output().lastOutcome(), abort ? Outcome::Cancelled : Outcome::Completed);
    EXPECT_EQ(file->progress.done.load(), 10u);
    EXPECT_EQ(file->progress.total.load(), 100u);
    float ratio = 0;
    EXPECT_EQ(file->progressText(file->progress.startTick, ratio), L"10.00% (10/100)");
    plugin.reset();
    EXPECT_EQ(hosts.transcript("pipe32kvo"),
              "string fake.kvo\nstring " + dataFolder() + "/out.fko\n" +
                  "int 64\nint 36\nint 30\nint 1\nint 3\nint 48000\nint 4800\n"  // the scene's format
                  "int 0\nblock 0\n"                                              // format 0
                  "int 6912\nblock 6912\n"                                        // 64 x 36 x 3 bytes
                  "int 1600\nint 6400\nblock 6400\n"                              // 1600 16-bit stereo frames
                  "int " + std::string(abort ? "1" : "0") +
                  "\nint 0\neof\n");
  }
}

// An unknown request or a host that dies during the export fails it; the host is not asked again, so a second
// export through the plug-in fails at once instead of reading stray bytes.
TEST_F(OutputPipe32Test, AnUnknownRequestOrADeadHostFailsTheExport) {
  makeScene(2);
  struct Case {
    const char* lines;
    const char* logged;
  } cases[] = {
      {"send 99\n", "invalid pipe command. in Plugin::OutputPipe32Process::ControlSection::processOutputFile() [99]"},
      {"send 21\nsend 0\nsend 88\ndie\n", "output file failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    auto plugin = load(std::string(kExportRequest) + c.lines);
    exportWith(*plugin);
    EXPECT_EQ(output().lastOutcome(), Outcome::Failed);
    EXPECT_TRUE(log.contains("ERROR", "Exception", c.logged));
    EXPECT_TRUE(log.contains("ERROR", "Exception", "output file failed."));
    exportWith(*plugin);
    EXPECT_EQ(output().lastOutcome(), Outcome::Failed);
    EXPECT_FALSE(plugin->process.isAlive());
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <climits>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/LegacyHost.h"
#include "support/TestEnv.h"

namespace {

constexpr const char* kPlugin = "kv_test_legacy.kvo";

// One export request (command 10).
struct ExportRequest {
  std::string path;
  uint32_t width = 6, height = 2, rate = 30, scale = 1, frames = 3, audioRate = 100, samples = 250;
};

// How the test, standing in for the editor, answers the host's requests.
struct EditorAnswers {
  // The bytes of a frame for a format code; empty: the size-0 answer of a frame that cannot be made.
  std::function<std::string(uint32_t frame, uint32_t code)> frame;
  uint32_t abort = 0;
  // A frame whose block holds only the first half of the size announced.
  uint32_t shortFrame = UINT32_MAX;
};

// What the test saw of one export.
struct ExportRun {
  std::vector<std::pair<uint32_t, uint32_t>> video;     // frame, format code
  std::vector<std::pair<uint32_t, uint32_t>> audio;     // first sample, count
  std::vector<std::pair<uint32_t, uint32_t>> progress;  // now, total
  int abortQuestions = 0;
  uint32_t result = 0;
};

std::string framePattern(uint32_t frame, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(frame * 31 + i * 7);
  return bytes;
}

// Two 16-bit channels per sample frame: s * 3 and -(s * 3).
std::string samplePattern(uint32_t start, uint32_t count) {
  std::string bytes(count * 4, '\0');
  for (uint32_t i = 0; i < count; ++i) {
    int16_t pair[2] = {static_cast<int16_t>((start + i) * 3), static_cast<int16_t>(-static_cast<int>((start + i) * 3))};
    std::memcpy(&bytes[i * 4], pair, 4);
  }
  return bytes;
}

uint64_t frameBytes(uint32_t code, uint32_t width, uint32_t height) {
  uint32_t perPixel = code == 88 ? 3 : code == 107 ? 2 : code == 13 ? 6 : 0;
  return static_cast<uint64_t>(height) * ((width * perPixel + 3) / 4 * 4);
}

EditorAnswers patternAnswers(const ExportRequest& request) {
  EditorAnswers answers;
  answers.frame = [request](uint32_t frame, uint32_t code) {
    return framePattern(frame, frameBytes(code, request.width, request.height));
  };
  return answers;
}

// Sends command 10 and serves the requests until 20, as the editor does.
ExportRun runExport(kvtest::LegacyHost& host, const ExportRequest& request, const EditorAnswers& answers) {
  System::PipeProcess& p = host.pipe();
  p.writeInt(10);
  p.writeString(std::u16string(request.path.begin(), request.path.end()));
  for (uint32_t value : {request.width, request.height, request.rate, request.scale, request.frames,
                         request.audioRate, request.samples})
    p.writeInt(value);
  ExportRun run;
  for (;;) {
    uint32_t code = p.readInt();
    if (code == 20) {
      run.result = p.readInt();
      return run;
    }
    if (code == 21) {
      uint32_t frame = p.readInt();
      uint32_t format = p.readInt();
      run.video.emplace_back(frame, format);
      std::string bytes = answers.frame(frame, format);
      p.writeInt(static_cast<uint32_t>(bytes.size()));
      if (frame == answers.shortFrame) bytes.resize(bytes.size() / 2);
      p.writeBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else if (code == 22) {
      uint32_t start = p.readInt();
      uint32_t count = p.readInt();
      run.audio.emplace_back(start, count);
      std::string bytes = samplePattern(start, count);
      p.writeInt(count);
      p.writeInt(static_cast<uint32_t>(bytes.size()));
      p.writeBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else if (code == 23) {
      ++run.abortQuestions;
      p.writeInt(answers.abort);
    } else if (code == 24) {
      uint32_t now = p.readInt();
      uint32_t total = p.readInt();
      run.progress.emplace_back(now, total);
    } else {
      ADD_FAILURE() << "unknown request " << code;
      return run;
    }
  }
}

// The test plug-in's file: its text lines, each "frame"/"audio" line followed by its raw bytes.
struct OutputFile {
  std::vector<std::string> lines;
  std::vector<std::string> payloads;  // one per line, empty for lines without bytes
};

OutputFile readOutput(const std::string& path) {
  std::string data = kvtest::readFile(path);
  OutputFile out;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = data.substr(at, end - at);
    at = end + 1;
    std::istringstream words(line);
    std::string kind, first, second;
    words >> kind >> first >> second;
    size_t size = 0;
    if (kind == "frame" && second != "null") size = std::stoul(second);
    if (kind == "audio" && second != "null") size = std::stoul(second) * 4;
    out.lines.push_back(line);
    out.payloads.push_back(data.substr(at, size));
    at += size;
  }
  return out;
}

class OutputHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = kvtest::installLegacyPlugin(kPlugin);
    ASSERT_TRUE(host_.started()) << "no way to run 32-bit programs here (no qemu-i386)";
    host_.load(kPlugin);
  }
  std::string output(const std::string& name) const { return folder_.file(name); }
  std::string log() const { return kvtest::hostLog("pipe32kvo"); }

  kvtest::TempDir folder_;
  std::string library_;
  kvtest::LegacyHost host_{"pipe32kvo"};
};

}  // namespace

TEST(OutputHostLoadTest, TwoCopiesServeAsTwoPluginsAndCommands3And4AreIgnored) {
  std::string first = kvtest::installLegacyPlugin(kPlugin);
  std::string second = kvtest::installLegacyPlugin(kPlugin, "kv_test_legacy_noconfig.kvo");
  kvtest::LegacyHost a("pipe32kvo");
  kvtest::LegacyHost b("pipe32kvo");
  ASSERT_TRUE(a.started() && b.started());
  a.pipe().writeInt(3);
  a.pipe().writeInt(4);
  kvtest::LegacyHost::LoadReply withDialog = a.load(kPlugin);
  kvtest::LegacyHost::LoadReply without = b.load("kv_test_legacy_noconfig.kvo");
  EXPECT_EQ(withDialog.flags, 7u);
  EXPECT_EQ(without.flags, 3u);
  EXPECT_EQ(withDialog.name, u"KV Test Legacy Output");
  constexpr char16_t kFilter[] = u"Legacy test output (*.kvtout)\0*.kvtout\0";
  EXPECT_EQ(withDialog.filter, std::u16string(kFilter, std::size(kFilter) - 1));
  EXPECT_EQ(withDialog.information, u"Test output 1.0");
  // func_init ran in each host, for its own copy.
  EXPECT_EQ(kvtest::readFile(first + ".init"), "init");
  EXPECT_EQ(kvtest::readFile(second + ".init"), "init");

  kvtest::TempDir folder;
  ExportRequest request{folder.file("b.bin")};
  EXPECT_EQ(runExport(b, request, patternAnswers(request)).result, 1u);
  request.path = folder.file("a.bin");
  EXPECT_EQ(runExport(a, request, patternAnswers(request)).result, 1u);
  EXPECT_EQ(readOutput(folder.file("a.bin")).lines.back(), "end 0");
  EXPECT_EQ(readOutput(folder.file("b.bin")).lines.back(), "end 0");
  EXPECT_EQ(a.quit(), 0);
  EXPECT_EQ(b.quit(), 0);
}

TEST(OutputHostLoadTest, ACrashingInitEndsTheHostWithoutAReply) {
  std::string library = kvtest::installLegacyPlugin(kPlugin);
  kvtest::writeFile(library + ".crashinit", "");
  kvtest::LegacyHost host("pipe32kvo");
  ASSERT_TRUE(host.started());
  EXPECT_THROW(host.load(kPlugin), std::runtime_error);
  EXPECT_EQ(host.waitExit(), 2);
  std::string log = kvtest::hostLog("pipe32kvo");
  EXPECT_NE(log.find("table.func_init() structured exception in "
                     "Plugin::PluginModule<struct OUTPUT_PLUGIN_TABLE>::loadPlugin() [Code: 0xC0000005"),
            std::string::npos)
      << log;
}

TEST_F(OutputHostTest, AnExportPullsFramesAndSamplesAndEndsWithTheResult) {
  ExportRequest request{output("movie.bin")};
  ExportRun run = runExport(host_, request, patternAnswers(request));
  EXPECT_EQ(run.result, 1u);
  EXPECT_EQ(run.video, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 88}, {1, 88}, {2, 88}}));
  EXPECT_EQ(run.audio, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {100, 100}, {200, 50}}));
  // The first question and report of a fresh host are sent; the rest of this short export shares their step.
  ASSERT_GE(run.abortQuestions, 1);
  ASSERT_FALSE(run.progress.empty());
  EXPECT_EQ(run.progress[0], (std::pair<uint32_t, uint32_t>{1, 3}));

  OutputFile file = readOutput(request.path);
  ASSERT_EQ(file.lines.size(), 8u);
  // 24-bit rows of 6 pixels padded to 20 bytes; two channels of 16 bits.
  EXPECT_EQ(file.lines[0], "info 6 2 30 1 3 40 100 2 250 4");
  for (uint32_t f = 0; f < 3; ++f) {
    EXPECT_EQ(file.lines[1 + f], "frame " + std::to_string(f) + " 40");
    EXPECT_EQ(file.payloads[1 + f], framePattern(f, 40)) << f;
  }
  EXPECT_EQ(file.lines[4], "audio 0 100");
  EXPECT_EQ(file.payloads[4], samplePattern(0, 100));
  EXPECT_EQ(file.lines[6], "audio 200 50");
  EXPECT_EQ(file.payloads[6], samplePattern(200, 50));
  EXPECT_EQ(file.lines[7], "end 0");
}

TEST_F(OutputHostTest, FrameFormsAndTheAnswerWithoutAFrame) {
  struct Case {
    const char* mode;  // the save path's file name chooses how the plug-in asks
    uint32_t code;
    uint32_t bytes;  // frame bytes the plug-in writes for a 6x2 frame; 0: it gets no frame
  };
  for (const Case& c : {Case{"plain", 88, 40}, Case{"ex0", 88, 40}, Case{"yuy2", 107, 24}, Case{"yc48", 13, 72},
                        Case{"rgba", 0, 0}}) {
    SCOPED_TRACE(c.mode);
    ExportRequest request{output(std::string(c.mode) + ".bin")};
    request.frames = 1;
    request.samples = 0;
    // As the editor does, a format without a code gets the size-0 answer.
    ExportRun run = runExport(host_, request, patternAnswers(request));
    EXPECT_EQ(run.result, 1u);
    ASSERT_EQ(run.video.size(), 1u);
    EXPECT_EQ(run.video[0].second, c.code);
    OutputFile file = readOutput(request.path);
    ASSERT_GE(file.lines.size(), 2u);
    if (c.bytes == 0) {
      EXPECT_EQ(file.lines[1], "frame 0 null");
    } else {
      EXPECT_EQ(file.lines[1], "frame 0 " + std::to_string(c.bytes));
      EXPECT_EQ(file.payloads[1], framePattern(0, c.bytes));
    }
  }

  // A size-0 answer in the middle of an export is a failure for the plug-in, and a block shorter than its size
  // is completed with zeros: never the bytes of the frame before.
  ExportRequest request{output("gap.bin")};
  EditorAnswers answers = patternAnswers(request);
  answers.frame = [](uint32_t frame, uint32_t) { return frame == 1 ? std::string() : framePattern(frame, 40); };
  answers.shortFrame = 2;
  EXPECT_EQ(runExport(host_, request, answers).result, 1u);
  OutputFile file = readOutput(request.path);
  EXPECT_EQ(file.lines[1], "frame 0 40");
  EXPECT_EQ(file.lines[2], "frame 1 null");
  EXPECT_EQ(file.lines[3], "frame 2 40");
  EXPECT_EQ(file.payloads[3], framePattern(2, 40).substr(0, 20) + std::string(20, '\0'));
}

TEST_F(OutputHostTest, TheEditorsAbortStopsTheExport) {
  ExportRequest request{output("stopped.bin")};
  EditorAnswers answers = patternAnswers(request);
  answers.abort = 1;
  ExportRun run = runExport(host_, request, answers);
  EXPECT_EQ(run.result, 0u);
  EXPECT_EQ(run.abortQuestions, 1);
  EXPECT_TRUE(run.video.empty());
  EXPECT_EQ(readOutput(request.path).lines.back(), "end 1");
}

TEST_F(OutputHostTest, AbortQuestionsAndProgressReportsAreThrottled) {
  // 1000 calls of each in a tight loop, then the frames' own calls: one question per 1024-ms step.
  ExportRequest request{output("spin.bin")};
  ExportRun run = runExport(host_, request, patternAnswers(request));
  EXPECT_EQ(run.result, 1u);
  EXPECT_GE(run.abortQuestions, 1);
  EXPECT_LE(run.abortQuestions, 3);
  EXPECT_LE(run.progress.size(), 3u);
  // Calls that asked nothing answered "not aborted"; every progress call returned 1.
  EXPECT_EQ(readOutput(request.path).lines[1], "spin 0 0");
}

TEST_F(OutputHostTest, ACrashingExportEndsWith0AndTheHostServesOn) {
  ExportRequest crash{output("crash.bin")};
  ExportRun run = runExport(host_, crash, patternAnswers(crash));
  EXPECT_EQ(run.result, 0u);
  EXPECT_NE(log().find("] [ERROR] [Exception] plugin.table.func_output() structured exception in "
                       "Plugin::OutputPipe32Client::outputFile() [Code: 0xC0000005"),
            std::string::npos)
      << log();

  ExportRequest next{output("next.bin")};
  EXPECT_EQ(runExport(host_, next, patternAnswers(next)).result, 1u);
  EXPECT_EQ(host_.quit(), 0);
}

TEST_F(OutputHostTest, ABrokenAnswerEndsTheExportWith0AndTheHost) {
  System::PipeProcess& p = host_.pipe();
  ExportRequest request{output("broken.bin")};
  p.writeInt(10);
  p.writeString(std::u16string(request.path.begin(), request.path.end()));
  for (uint32_t value : {request.width, request.height, request.rate, request.scale, request.frames,
                         request.audioRate, request.samples})
    p.writeInt(value);
  uint32_t code;
  while ((code = p.readInt()) != 21) {
    ASSERT_TRUE(code == 23 || code == 24) << code;
    if (code == 23) {
      p.writeInt(0);
    } else {
      p.readInt();
      p.readInt();
    }
  }
  p.readInt();
  p.readInt();
  // A block longer than the size announced: the exchange is out of step.
  p.writeInt(4);
  p.writeBlock("12345678", 8);
  // The plug-in is told of no more frames or samples, the editor gets the end with 0, and the host ends.
  EXPECT_EQ(p.readInt(), 20u);
  EXPECT_EQ(p.readInt(), 0u);
  EXPECT_EQ(host_.waitExit(), 2);
  EXPECT_NE(log().find("in System::Pipe::readBlock()"), std::string::npos) << log();
  OutputFile file = readOutput(request.path);
  EXPECT_EQ(file.lines[1], "frame 0 null");
}

TEST_F(OutputHostTest, AnEditorThatGoesAwayDuringAnExportEndsTheHost) {
  System::PipeProcess& p = host_.pipe();
  ExportRequest request{output("gone.bin")};
  p.writeInt(10);
  p.writeString(std::u16string(request.path.begin(), request.path.end()));
  for (uint32_t value : {request.width, request.height, request.rate, request.scale, request.frames,
                         request.audioRate, request.samples})
    p.writeInt(value);
  EXPECT_EQ(p.readInt(), 23u);
  host_.closePipes();
  EXPECT_EQ(host_.waitExit(), 2);
  EXPECT_NE(log().find("in System::Pipe::read"), std::string::npos) << log();
}

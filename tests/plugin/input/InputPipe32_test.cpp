#include "plugin/input/InputPipe32.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "plugin/Pipe32TestSupport.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "support/LogCapture.h"

namespace {

using Plugin::InputFile;
using Plugin::InputPipe32;
using kvtest::pipe32::loadReply;

bool has(const std::string& transcript, const std::string& line) {
  return transcript.find(line + "\n") != std::string::npos;
}

// The editor's side of the input host's protocol against the scripted host.
class InputPipe32Test : public ::testing::Test {
 protected:
  // Starts a plug-in whose host plays the load reply with these flags, then the lines.
  std::shared_ptr<InputPipe32> load(uint32_t flags, const std::string& lines) {
    hosts.script("pipe32kvi", loadReply(flags) + lines);
    return std::make_shared<InputPipe32>(L"fake.kvi");
  }
  // Everything the host read, once the plug-in (and so its host) is gone.
  std::string finish(std::shared_ptr<InputPipe32>& plugin) {
    plugin.reset();
    return hosts.transcript("pipe32kvi");
  }

  kvtest::pipe32::Hosts hosts;
  kvtest::LogCapture log;
};

// A video reply for a 4 x 2 frame of the format with 5 frames, under the handle.
std::string videoOpen(uint32_t handle, int format = 88, int width = 4, int height = 2) {
  return "expect 10\nstring\nsend " + std::to_string(handle) + "\nsend 1\nsend 5\nsend " + std::to_string(format) +
         "\nsend " + std::to_string(width) + "\nsend " + std::to_string(height) + "\nsend 30\nsend 1\n";
}

TEST_F(InputPipe32Test, TheLoadReplyDescribesThePluginAndQuitEndsTheHost) {
  auto plugin = load(0x10007, "");
  EXPECT_EQ(plugin->name, L"Fake");
  EXPECT_EQ(plugin->information, L"about fake");
  EXPECT_EQ(plugin->filter, std::wstring(L"Fake (*.fk)\0*.fk\0\0", 18));
  EXPECT_EQ(plugin->getExtList(), std::vector<std::wstring>{L"fk"});
  EXPECT_EQ(plugin->flags, 0x10007u);  // every bit is kept
  EXPECT_EQ(finish(plugin), "string fake.kvi\nint 0\neof\n");
}

TEST_F(InputPipe32Test, AStringOf4096UnitsIsTakenAndLongerRepliesOrADeadHostFailTheLoad) {
  struct Case {
    const char* reply;
    bool loads;
  } cases[] = {
      {"send 3\nsendlong 4096\nsendstring f\\0\nsendstring i\n", true},
      {"send 3\nsendlong 4097\nsendstring f\\0\nsendstring i\n", false},
      {"send 3\nsendstring n\nsendstring f\\0\nsendlong 4097\n", false},
      {"die\n", false},  // the plug-in could not be loaded: the host ends without a reply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    hosts.script("pipe32kvi", std::string("expect 1\nstring\n") + c.reply);
    if (c.loads) {
      InputPipe32 plugin(L"fake.kvi");
      EXPECT_EQ(plugin.name, std::wstring(4096, L'x'));
    } else {
      try {
        InputPipe32 plugin(L"fake.kvi");
        ADD_FAILURE() << "loaded";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("load plugin failed."), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "load plugin failed. in Plugin::InputPipe32Process::ControlSection::loadPlugin() [fake.kvi]"));
}

// An open answered with 0 reads nothing more: the next open gets its own reply. A file without sound is never
// asked for sound, and closing the file closes it in the host.
TEST_F(InputPipe32Test, AnOpenAnsweredWith0IsEmptyAndAFileWithoutSoundIsNeverAskedForIt) {
  auto plugin = load(3, "expect 10\nstring\nsend 0\n" + videoOpen(9));
  EXPECT_FALSE(plugin->open(L"/media/first.fk"));
  std::shared_ptr<InputFile> file = plugin->open(L"/media/second.fk");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 1u);
  EXPECT_EQ(file->frameCount, 5);
  EXPECT_EQ(file->pixelFormat, 88);
  EXPECT_EQ(file->width, 4);
  EXPECT_EQ(file->height, 2);
  EXPECT_EQ(file->rate, 30u);
  EXPECT_EQ(file->scale, 1u);
  EXPECT_FALSE(file->readAudio(0));
  file.reset();
  EXPECT_EQ(finish(plugin), "string fake.kvi\nstring /media/first.fk\nstring /media/second.fk\nint 11\nint 9\nint 0\neof\n");
}

// Replies the editor cannot build media from are refused, and the file the host opened is closed again at once.
TEST_F(InputPipe32Test, UnusableOpenRepliesAreRefusedAndClosedInTheHost) {
  const std::string close = "expect 11\nint\n";
  const std::string audio = "expect 10\nstring\nsend 5\nsend 2\nsend64 2500\n";
  auto plugin = load(3, videoOpen(1, 5) + close + videoOpen(2, 88, 0) + close + videoOpen(3, 88, 4, 20000) + close +
                            audio + "send 1\nsend 8\nsend 2\nsend 1000\n" + close + audio +
                            "send 1\nsend 16\nsend 6\nsend 1000\n" + close + audio +
                            "send 3\nsend 32\nsend 2\nsend 268435456\n" + close);
  // The last: a second of stereo float at 2^28 Hz would be a 2 GB block.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(plugin->open(L"/media/bad.fk")) << i;
  EXPECT_TRUE(log.contains("ERROR", "Exception", "file load failed."));
  EXPECT_EQ(finish(plugin), "string fake.kvi\n" + std::string("string /media/bad.fk\nint 1\nstring /media/bad.fk\nint 2\n") +
                                "string /media/bad.fk\nint 3\nstring /media/bad.fk\nint 5\nstring /media/bad.fk\nint 5\n" +
                                "string /media/bad.fk\nint 5\nint 0\neof\n");
}

TEST_F(InputPipe32Test, FramesArriveTheRightWayUpAndShortOrOverlongBlocksLeaveNoStaleBytes) {
  // Frame 3 whole (24 bytes: two bottom-up rows of 4 pixels of 3 bytes), frame 4 in 10 bytes, then a block of
  // 25 bytes for a 24-byte frame.
  const std::string read = "expect 12\nint\nint\nint\n";
  auto plugin = load(3, videoOpen(7) + read + "sendblock 24\n" + read + "sendblock 10\n" + read +
                            "sendraw 25\nsendbytes 25\n");
  std::shared_ptr<InputFile> file = plugin->open(L"/media/movie.fk");
  ASSERT_TRUE(file);
  std::shared_ptr<Media::ImageBuffer> frame = file->readVideo(3);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->format, 88);
  EXPECT_EQ(frame->row(1)[0], 0);   // the block's first row is the bottom one
  EXPECT_EQ(frame->row(1)[4], 3);
  EXPECT_EQ(frame->row(0)[0], 12);
  EXPECT_EQ(frame->row(0)[3 * 4 + 2], 23);
  std::shared_ptr<Media::ImageBuffer> shorter = file->readVideo(4);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->row(1)[3 * 4], 9);
  EXPECT_EQ(shorter->row(1)[3 * 4 + 1], 0);  // past the 10 bytes: black, not frame 3's bytes
  EXPECT_EQ(shorter->row(0)[0], 0);
  EXPECT_FALSE(file->readVideo(5));
  EXPECT_TRUE(log.contains("ERROR", "Exception", "read video failed."));
  // The host is out of step after the refused block: nothing more is read from it, and reads fail at once.
  EXPECT_FALSE(file->readVideo(6));
  file.reset();
  const std::string transcript = finish(plugin);
  EXPECT_TRUE(has(transcript, "int 7\nint 3\nint 24")) << transcript;
  EXPECT_TRUE(has(transcript, "int 7\nint 4\nint 24")) << transcript;
  // After the request for frame 5 the host got nothing more (no read of frame 6, no close, no quit).
  const size_t last = transcript.find("int 7\nint 5\nint 24\n");
  ASSERT_NE(last, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("int ", last + 18), std::string::npos) << transcript;
}

TEST_F(InputPipe32Test, SoundBlocksAreOneSecondAndWhatTheHostLeavesOutIsSilence) {
  // 16-bit stereo at 1000 samples a second; second 1 comes back with its first 500 sample frames only.
  auto plugin = load(3, "expect 10\nstring\nsend 5\nsend 2\nsend64 2500\nsend 1\nsend 16\nsend 2\nsend 1000\n"
                        "expect 13\nint\nint\nint\nint\nsendblock 2000\n");
  std::shared_ptr<InputFile> file = plugin->open(L"/media/tone.fk");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 2u);
  EXPECT_EQ(file->sampleCount, 2500);
  EXPECT_FALSE(file->readVideo(0));
  std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(1);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->samples, 1000);
  ASSERT_EQ(block->channels, 2);
  // Sample frame 0 is the bytes 0 1 2 3: left 0x0100, right 0x0302.
  EXPECT_FLOAT_EQ(block->getChannelData(0)[0], 256.0f / 32768.0f);
  EXPECT_FLOAT_EQ(block->getChannelData(1)[0], 770.0f / 32768.0f);
  EXPECT_EQ(block->getChannelData(0)[500], 0.0f);
  EXPECT_EQ(block->getChannelData(1)[999], 0.0f);
  file.reset();
  // Handle, first sample, count, bytes.
  EXPECT_TRUE(has(finish(plugin), "int 5\nint 1000\nint 1000\nint 4000\nint 11\nint 5"));
}

// The host dies while the editor reads a frame: the read fails with "read video failed." and an empty frame,
// and so does the next one, at once.
TEST_F(InputPipe32Test, AHostKilledMidReadFailsTheReadAndTheEditorGoesOn) {
  auto plugin = load(3, videoOpen(7) + "expect 12\nint\nint\nint\nsendraw 24\nsendbytes 5\nsleep 8000\n");
  std::shared_ptr<InputFile> file = plugin->open(L"/media/movie.fk");
  ASSERT_TRUE(file);
  const pid_t host = plugin->process.processId;
  std::thread killer([host] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(host, SIGKILL);
  });
  EXPECT_FALSE(file->readVideo(0));
  killer.join();
  EXPECT_TRUE(log.contains("ERROR", "Exception", "read video failed."));
  EXPECT_FALSE(file->readVideo(1));
  EXPECT_FALSE(file->readAudio(0));
  EXPECT_FALSE(plugin->open(L"/media/other.fk"));
  file.reset();  // the close fails on the closed pipe and is logged
  EXPECT_TRUE(log.contains("ERROR", "Exception", "file close failed."));
}

// Command 2 goes out only when the plug-in has a settings dialog; the editor then waits until the host has
// released the shared mutex after its dialog.
TEST_F(InputPipe32Test, TheSettingsDialogWaitsForTheHostAndIsAskedOnlyWithFlag4) {
  auto without = load(3, "");
  without->showSetting(reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(finish(without), "string fake.kvi\nint 0\neof\n");

  auto with = load(7, "expect 2\nconfig 300\n");
  with->showSetting(reinterpret_cast<void*>(0x1234));
  const std::string during = hosts.transcript("pipe32kvi");
  EXPECT_TRUE(has(during, "owner 4660\nmutex " + std::to_string(with->process.mutexHandle) + "\nreleased")) << during;
  EXPECT_TRUE(has(finish(with), "released\nint 0"));
}

}  // namespace

/*
 * Drives the 32-bit input host pipe32kvi over its pipe with the test input plug-in and checks the
 * exact layout of every reply: the load reply, the open reply with its optional video and audio
 * parts, and the video and audio blocks. The fixture installs the plug-in and loads it into a
 * fresh host for each test. Its helpers write a command code and its arguments, then read the
 * reply fields in the order the host sends them. Media files are short key=value texts the plug-in
 * reads, and marker files beside the library (.handles, .exit) show what the plug-in did. Failures
 * must either answer zero, log and let the host serve on, or end the host with 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "hosts/LegacyHost.h"
#include "support/TestEnv.h"

namespace {

constexpr const char* kPlugin = "kv_test_legacy.kvi";

// What the host answers to an open.
struct OpenReply {
  // A handle of 0 means the open was refused; no other field is read then, so the rest stay zero.
  uint32_t handle = 0;
  uint32_t flags = 0;
  // Filled only when flag 1 came back.
  uint32_t frames = 0, format = 0, width = 0, height = 0, rate = 0, scale = 0;
  // Filled only when flag 2 came back; the sample count is the one 64-bit field.
  uint64_t samples = 0;
  uint32_t formatTag = 0, bits = 0, channels = 0, sampleRate = 0;
};

class InputHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // host_ is constructed before SetUp runs, but the plug-in has to be installed before load asks
    // the host to open it.
    library_ = kvtest::installLegacyPlugin(kPlugin);
    ASSERT_TRUE(host_.started()) << "no way to run 32-bit programs here (no qemu-i386)";
    host_.load(kPlugin);
  }

  // A media file of the test plug-in with the given "key=value" lines.
  std::string media(const std::string& name, const std::string& lines) {
    std::string path = folder_.file(name + ".kvtl");
    kvtest::writeFile(path, lines);
    return path;
  }

  OpenReply open(const std::string& path) {
    System::PipeProcess& p = host_.pipe();
    p.writeInt(10);
    // Each byte is widened to one UTF-16 unit, so only ASCII paths arrive unchanged.
    p.writeString(std::u16string(path.begin(), path.end()));
    OpenReply r;
    r.handle = p.readInt();
    // Nothing follows a zero handle; reading more here would take bytes meant for the next reply.
    if (r.handle == 0) return r;
    r.flags = p.readInt();
    // Video fields come before audio fields, and each group is present only when its flag bit is
    // set.
    if (r.flags & 1) {
      r.frames = p.readInt();
      r.format = p.readInt();
      r.width = p.readInt();
      r.height = p.readInt();
      r.rate = p.readInt();
      r.scale = p.readInt();
    }
    if (r.flags & 2) {
      r.samples = p.readInt64();
      r.formatTag = p.readInt();
      r.bits = p.readInt();
      r.channels = p.readInt();
      r.sampleRate = p.readInt();
    }
    return r;
  }

  // Command 11 sends no reply, so nothing is read back.
  void closeFile(uint32_t handle) {
    host_.pipe().writeInt(11);
    host_.pipe().writeInt(handle);
  }

  std::vector<uint8_t> readVideo(uint32_t handle, uint32_t frame, uint32_t size) {
    System::PipeProcess& p = host_.pipe();
    p.writeInt(12);
    p.writeInt(handle);
    p.writeInt(frame);
    p.writeInt(size);
    // The buffer is 16 bytes larger than requested, so a reply longer than size would show as a
    // longer vector instead of being cut off.
    std::vector<uint8_t> bytes(size + 16);
    bytes.resize(p.readBlock(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
  }

  std::vector<int16_t> readAudio(uint32_t handle, uint32_t start, uint32_t count, uint32_t size) {
    System::PipeProcess& p = host_.pipe();
    p.writeInt(13);
    p.writeInt(handle);
    p.writeInt(start);
    p.writeInt(count);
    p.writeInt(size);
    std::vector<uint8_t> bytes(size + 16);
    bytes.resize(p.readBlock(bytes.data(), static_cast<uint32_t>(bytes.size())));
    // The bytes are read as native-order int16 values; an odd trailing byte would be dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  // The number of files the plug-in holds open (its marker, written at every open and close).
  std::string openHandles() const { return kvtest::readFile(library_ + ".handles"); }

  std::string log() const { return kvtest::hostLog("pipe32kvi"); }

  kvtest::TempDir folder_;
  std::string library_;
  kvtest::LegacyHost host_{"pipe32kvi"};
};

// The sample value the test expects for index i: a ramp that restarts every 1000 samples, with
// channel 1 negated. For example, i=1500 gives 500*32767/1000 = 16383, and -16383 on channel 1.
int16_t expectedSample(int i, int channel) {
  auto value = static_cast<int16_t>((i % 1000) * 32767 / 1000);
  return channel == 1 ? static_cast<int16_t>(-value) : value;
}

}  // namespace

TEST(InputHostLoadTest, LoadReplyAndOrderlyQuit) {
  std::string library = kvtest::installLegacyPlugin(kPlugin);
  // A second copy under another name; the test expects it to report no dialog bit.
  kvtest::installLegacyPlugin(kPlugin, "kv_test_legacy_noconfig.kvi");
  struct Case {
    const char* file;
    uint32_t flags;  // video 1, audio 2, the table's bit 3 as 0x10000, a dialog 4
  };
  // 0x10007 is video 1, audio 2 and dialog 4 plus 0x10000; 0x10003 is the same without the dialog.
  for (const Case& c : {Case{kPlugin, 0x10007}, Case{"kv_test_legacy_noconfig.kvi", 0x10003}}) {
    SCOPED_TRACE(c.file);
    kvtest::LegacyHost host("pipe32kvi");
    ASSERT_TRUE(host.started());
    kvtest::LegacyHost::LoadReply reply = host.load(c.file);
    EXPECT_EQ(reply.flags, c.flags);
    EXPECT_EQ(reply.name, u"KV Test Legacy Input");
    // Each element keeps its NUL; the list's final extra NUL is not sent.
    constexpr char16_t kFilter[] = u"Legacy test media (*.kvtl)\0*.kvtl\0All files (*.*)\0*.*\0";
    // The size minus one drops only the array's own terminator, so every element's NUL stays in
    // the expected string.
    EXPECT_EQ(reply.filter, std::u16string(kFilter, std::size(kFilter) - 1));
    EXPECT_EQ(reply.information, u"Test input \u30C6\u30B9\u30C8");  // from the ANSI code page
    EXPECT_EQ(host.quit(), 0);
  }
  // The teardown ended the plug-in; nothing was logged.
  EXPECT_EQ(kvtest::readFile(library + ".exit"), "exit");
  EXPECT_FALSE(std::filesystem::exists(kvtest::hostLogPath("pipe32kvi")));
}

TEST_F(InputHostTest, OpenRepliesCarryTheFormatOfEachAcceptedVideo) {
  struct Case {
    const char* video;
    uint32_t format;
  };
  // The format code the test expects the open reply to carry for each video kind.
  for (const Case& c : {Case{"rgb24", 88}, Case{"rgb32", 87}, Case{"yuy2", 107}, Case{"yc48", 13}}) {
    SCOPED_TRACE(c.video);
    OpenReply r = open(media(c.video, std::string("video=") + c.video + "\nwidth=6\nheight=3\nframes=7\nrate=30000\nscale=1001\n"));
    ASSERT_NE(r.handle, 0u);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.frames, 7u);
    EXPECT_EQ(r.width, 6u);
    EXPECT_EQ(r.height, 3u);
    EXPECT_EQ(r.rate, 30000u);
    EXPECT_EQ(r.scale, 1001u);
    closeFile(r.handle);
  }

  // Audio only: no video fields; the sample count travels as 64 bits.
  OpenReply audio = open(media("audio", "video=none\naudio=pcm16\nchannels=2\nsamplerate=48000\nsamples=123456\n"));
  ASSERT_NE(audio.handle, 0u);
  EXPECT_EQ(audio.flags, 2u);
  EXPECT_EQ(audio.samples, 123456u);
  EXPECT_EQ(audio.formatTag, 1u);
  EXPECT_EQ(audio.bits, 16u);
  EXPECT_EQ(audio.channels, 2u);
  EXPECT_EQ(audio.sampleRate, 48000u);

  // Both, in the order video then audio.
  OpenReply both = open(media("both", "audio=pcm16\nchannels=1\n"));
  EXPECT_EQ(both.flags, 3u);
  EXPECT_EQ(both.format, 88u);
  EXPECT_EQ(both.width, 8u);
  EXPECT_EQ(both.channels, 1u);
  EXPECT_EQ(both.samples, 2500u);
}

TEST_F(InputHostTest, FailedOpensAnswer0AndLeaveNoFileOpen) {
  OpenReply good = open(media("good", ""));
  ASSERT_NE(good.handle, 0u);
  // The marker counts the files the plug-in holds open: 1 after one successful open.
  EXPECT_EQ(openHandles(), "1");
  closeFile(good.handle);

  struct Case {
    const char* lines;
    const char* logged;  // nullptr: nothing
  };
  for (const Case& c : {
           Case{"video=rgb16\n", "] [ERROR] [Plugin::InputPipe32Client::openFile] invalid format. format=00000000\n"},
           Case{"fail=info\n", nullptr},
           Case{"fail=open\n", nullptr},
           Case{"crash=info\n",
                "] [ERROR] [Exception] plugin.table.func_info_get() structured exception in "
                "Plugin::InputPipe32Client::openFile() [Code: 0xC0000005"},
           Case{"crash=open\n",
                "] [ERROR] [Exception] plugin.table.func_open() structured exception in "
                "Plugin::InputPipe32Client::openFile() [Code: 0xC0000005"},
       }) {
    SCOPED_TRACE(c.lines);
    // The log is removed before each case, so for a nullptr case its absence proves that nothing
    // was logged.
    std::filesystem::remove(kvtest::hostLogPath("pipe32kvi"));
    EXPECT_EQ(open(media("bad", c.lines)).handle, 0u);
    // The plug-in's handle of a refused file was closed again (the earlier good file by command 11).
    EXPECT_EQ(openHandles(), "0");
    if (c.logged) {
      EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    } else {
      EXPECT_FALSE(std::filesystem::exists(kvtest::hostLogPath("pipe32kvi"))) << log();
    }
  }
  // A path that does not exist is refused as well.
  EXPECT_EQ(open(kvtest::dataRoot() + "/no such file.kvtl").handle, 0u);

  // The host serves on.
  EXPECT_NE(open(media("again", "")).handle, 0u);
}

TEST_F(InputHostTest, FramesAndSamplesComeBackAsThePluginMadeThem) {
  OpenReply rgb = open(media("rgb", "video=rgb24\nwidth=5\nheight=3\n"));
  ASSERT_EQ(rgb.format, 88u);
  // RGB24 rows are padded to a multiple of 4 bytes: 5 pixels * 3 bytes = 15, and (15 + 3) & ~3 =
  // 16.
  uint32_t row = (5 * 3 + 3) & ~3u;  // 16
  std::vector<uint8_t> frame = readVideo(rgb.handle, 7, row * 3);
  ASSERT_EQ(frame.size(), row * 3);
  for (int r = 0; r < 3; ++r) {
    for (int x = 0; x < 5; ++x) {
      // The test plug-in fills each pixel with the frame number, x, and y counted from the bottom;
      // rows are stored bottom-up.
      const uint8_t* p = &frame[r * row + x * 3];
      int y = 2 - r;  // bottom-up rows
      EXPECT_EQ(p[0], 7) << r << "," << x;
      EXPECT_EQ(p[1], x) << r << "," << x;
      EXPECT_EQ(p[2], y) << r << "," << x;
    }
  }

  OpenReply rgba = open(media("rgba", "video=rgb32\nwidth=2\nheight=2\n"));
  std::vector<uint8_t> bgra = readVideo(rgba.handle, 3, 16);
  // 2x2 pixels of frame 3: the first stored row is y=1, and every fourth byte is 255.
  EXPECT_EQ(bgra, (std::vector<uint8_t>{3, 0, 1, 255, 3, 1, 1, 255, 3, 0, 0, 255, 3, 1, 0, 255}));

  OpenReply yuy2 = open(media("yuy2", "video=yuy2\nwidth=4\nheight=1\n"));
  // 4x1 YUY2 takes 8 bytes; the test expects every luma byte to be the frame number, 9, and every
  // chroma byte 128.
  EXPECT_EQ(readVideo(yuy2.handle, 9, 8), (std::vector<uint8_t>{9, 128, 9, 128, 9, 128, 9, 128}));

  // Audio in one-second blocks as the editor asks: the second block in full, the third past the end, whose
  // missing samples are silence although a bigger block went through the buffer before.
  OpenReply sound = open(media("sound", "video=none\naudio=pcm16\nchannels=2\nsamplerate=1000\nsamples=2500\n"));
  ASSERT_EQ(sound.flags, 2u);
  std::vector<int16_t> block = readAudio(sound.handle, 1000, 1000, 4000);
  ASSERT_EQ(block.size(), 2000u);
  for (int i = 0; i < 1000; i += 97) {
    EXPECT_EQ(block[i * 2], expectedSample(1000 + i, 0)) << i;
    EXPECT_EQ(block[i * 2 + 1], expectedSample(1000 + i, 1)) << i;
  }
  // Only samples 2000 to 2499 exist, so values 0 to 999 come from the plug-in and everything from
  // index 1000 on must be zero.
  std::vector<int16_t> last = readAudio(sound.handle, 2000, 1000, 4000);
  ASSERT_EQ(last.size(), 2000u);
  EXPECT_EQ(last[499 * 2], expectedSample(2499, 0));
  for (size_t i = 500 * 2; i < last.size(); ++i) ASSERT_EQ(last[i], 0) << i;

  // A smaller request after the bigger ones gets exactly its own size.
  EXPECT_EQ(readAudio(sound.handle, 0, 10, 40).size(), 20u);
}

TEST_F(InputHostTest, CrashingReadsAnswerZerosAndTheHostServesOn) {
  OpenReply good = open(media("good", "video=rgb32\nwidth=4\nheight=4\naudio=pcm16\n"));
  // bad crashes inside its video read and deaf inside its audio read; both are still opened
  // successfully.
  OpenReply bad = open(media("bad", "video=rgb32\nwidth=4\nheight=4\naudio=pcm16\ncrash=read_video\n"));
  OpenReply deaf = open(media("deaf", "video=rgb32\nwidth=4\nheight=4\naudio=pcm16\ncrash=read_audio\n"));
  ASSERT_NE(good.handle, 0u);
  ASSERT_NE(bad.handle, 0u);
  ASSERT_NE(deaf.handle, 0u);

  // The buffer holds a real frame first, so zeros can only come from the host.
  std::vector<uint8_t> frame = readVideo(good.handle, 5, 64);
  // The first byte of a good frame is its frame number, 5.
  EXPECT_EQ(frame[0], 5);
  EXPECT_EQ(readVideo(bad.handle, 5, 64), std::vector<uint8_t>(64, 0));
  // Fills the audio buffer with real samples before the crashing read, for the same reason as the
  // frame above.
  readAudio(good.handle, 100, 16, 64);
  // 16 stereo samples are 32 values, and every one must be zero.
  EXPECT_EQ(readAudio(deaf.handle, 100, 16, 64), std::vector<int16_t>(32, 0));

  // A good read after the crashes proves the host served on.
  EXPECT_EQ(readVideo(good.handle, 6, 64)[0], 6);
  std::string text = log();
  EXPECT_NE(text.find("plugin.table.func_read_video() structured exception in Plugin::InputPipe32Client::readVideo()"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("plugin.table.func_read_audio() structured exception in Plugin::InputPipe32Client::readAudio()"),
            std::string::npos)
      << text;
  EXPECT_EQ(host_.quit(), 0);
}

TEST_F(InputHostTest, ABufferThatCannotBeAllocatedEndsTheHost) {
  OpenReply good = open(media("good", ""));
  ASSERT_NE(good.handle, 0u);
  System::PipeProcess& p = host_.pipe();
  p.writeInt(12);
  p.writeInt(good.handle);
  p.writeInt(0);
  p.writeInt(0xFFFFFFFFu);  // more than a 32-bit process can allocate
  // The host cannot allocate a buffer of that size, so it exits with 2 instead of replying, and
  // the log names the buffer resize.
  EXPECT_EQ(host_.waitExit(), 2);
  EXPECT_NE(log().find("in Plugin::InputPipe32Client::resizeBuffer()"), std::string::npos) << log();
}

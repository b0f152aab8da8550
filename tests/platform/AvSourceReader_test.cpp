#include "platform/av/AvSourceReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/av/AvError.h"
#include "platform/av/AvPacketIndex.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"

using Reader = Platform::AvSourceReader;

TEST(AvSourceReader, DecodesAGeneratedH264File) {
  kvtest::TempDir dir;
  std::string path = dir.file("grey.mp4");
  // Luma 16 + 8 per frame on the left half, 100 more on the right half.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=0.4", "-vf",
                              "format=yuv420p,geq=lum='16+8*N+100*gte(X,W/2)':cb=128:cr=128", "-c:v", "libx264", "-qp",
                              "4", path}));
  Reader reader;
  ASSERT_EQ(reader.open(path, false), Platform::kHResultOk);
  EXPECT_TRUE(reader.hasStream(Reader::kFirstVideoStream));
  EXPECT_FALSE(reader.hasStream(Reader::kFirstAudioStream));
  EXPECT_EQ(reader.duration(), 4000000);
  // Without video processing an 8-bit YUV picture comes as YUY2 only.
  EXPECT_EQ(reader.setCurrentMediaType(Reader::kFirstVideoStream, Reader::Subtype::kRgb32),
            Platform::kInvalidMediaType);
  ASSERT_EQ(reader.setCurrentMediaType(Reader::kFirstVideoStream, Reader::Subtype::kYuy2), Platform::kHResultOk);
  // Frame threads hold pictures each: a many-core machine still gets a bounded number of them.
  EXPECT_GE(reader.videoDecoderThreads(), 1);
  EXPECT_LE(reader.videoDecoderThreads(), static_cast<int>(Reader::kMaxVideoThreads));
  Reader::MediaType type;
  ASSERT_EQ(reader.getCurrentMediaType(Reader::kFirstVideoStream, type), Platform::kHResultOk);
  EXPECT_EQ(type.width, 64u);
  EXPECT_EQ(type.height, 48u);
  EXPECT_EQ(type.frameRateNumerator, 25u);
  EXPECT_EQ(type.frameRateDenominator, 1u);
  EXPECT_EQ(type.defaultStride, 128);

  int frames = 0;
  for (;;) {
    uint32_t flags = 0;
    std::shared_ptr<Reader::Sample> sample;
    ASSERT_EQ(reader.readSample(Reader::kFirstVideoStream, flags, sample), Platform::kHResultOk);
    if (flags & Reader::kFlagEndOfStream) break;
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->time(), frames * 400000);
    EXPECT_EQ(sample->duration(), 400000);
    ASSERT_EQ(sample->totalLength(), 128u * 48u);
    const uint8_t* row = sample->data() + 20 * 128;
    EXPECT_NEAR(row[0], 16 + 8 * frames, 3);        // Y of pixel 0
    EXPECT_NEAR(row[32 * 2], 116 + 8 * frames, 3);  // Y of pixel 32
    ++frames;
  }
  EXPECT_EQ(frames, 10);
}

// A YUV picture becomes RGB32 by the matrix the caller gives, whatever the stream's tag names (here BT.709 on a
// standard-definition movie), and bytes converted by one matrix are not handed out for another.
TEST(AvSourceReader, PicturesBecomeRgbByTheMatrixGiven) {
  kvtest::TempDir dir;
  std::string path = dir.file("tagged.mkv");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=16x8:r=10:d=0.1", "-vf",
                              "format=yuv420p,geq=lum=100:cb=160:cr=190", "-c:v", "ffv1", "-colorspace", "bt709", path}));
  Reader reader;
  ASSERT_EQ(reader.open(path, true), Platform::kHResultOk);
  ASSERT_EQ(reader.setCurrentMediaType(Reader::kFirstVideoStream, Reader::Subtype::kRgb32), Platform::kHResultOk);
  uint32_t flags = 0;
  std::shared_ptr<Reader::Sample> sample;
  ASSERT_EQ(reader.readSample(Reader::kFirstVideoStream, flags, sample), Platform::kHResultOk);
  ASSERT_TRUE(sample);
  // Green of Y 100, Cb 160, Cr 190 in studio range: 35 by BT.601, 58 by BT.709.
  const auto green = [&] { return sample->data()[4 * 20 + 1]; };
  EXPECT_NEAR(green(), 35, 2);
  sample->setYuvMatrix(Platform::YuvMatrix::kBt709);
  EXPECT_NEAR(green(), 58, 2);
  std::vector<uint8_t> copied(sample->totalLength());
  sample->setYuvMatrix(Platform::YuvMatrix::kBt601);
  ASSERT_TRUE(sample->copyTo(copied.data(), copied.size() - 1));  // short: through the kept bytes
  EXPECT_NEAR(copied[4 * 20 + 1], 35, 2);
}

TEST(AvSourceReader, OpensLocalFilesOnly) {
  kvtest::TempDir dir;
  Reader reader;
  // A URL is a (missing) file name, and a playlist cannot reach beyond local files.
  EXPECT_EQ(static_cast<uint32_t>(reader.open("http://127.0.0.1:9/clip.mp4", false)), 0x80070002u);
  kvtest::writeFile(dir.file("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n"
                                           "#EXT-X-ENDLIST\n");
  EXPECT_LT(reader.open(dir.file("list.m3u8"), false), 0);
  EXPECT_FALSE(reader.isOpen());
}

namespace {

// What a read gave: the picture's time and the luma of its first pixel (16 + 4 per frame), or -1 at the end.
struct Read {
  int64_t time;
  int luma;
  bool operator==(const Read&) const = default;
};

Read readOne(Reader& reader, std::shared_ptr<Reader::Sample>* kept = nullptr) {
  uint32_t flags = 0;
  std::shared_ptr<Reader::Sample> sample;
  if (reader.readSample(Reader::kFirstVideoStream, flags, sample) != Platform::kHResultOk) return {-2, -2};
  if (kept) *kept = sample;
  if (flags & Reader::kFlagEndOfStream) return {-1, -1};
  if (!sample || !sample->data()) return {-2, -2};
  return {sample->time(), sample->data()[0]};
}

}  // namespace

// A released decoder gives back its pictures and threads, and the reads after it give what they would have given:
// in the middle of a group of pictures (with B-frames), right after a seek or the open, and at the end, where the
// stream stays ended until the next seek.
TEST(AvSourceReader, AReleasedDecoderResumesWhereTheReaderStood) {
  kvtest::TempDir dir;
  const std::string path = dir.file("count.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=1.2", "-vf",
                              "format=yuv420p,geq=lum='16+4*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "4", "-g",
                              "8", "-bf", "2", path}));
  const auto open = [&](Reader& reader) {
    ASSERT_EQ(reader.open(path, false), Platform::kHResultOk);
    ASSERT_EQ(reader.setCurrentMediaType(Reader::kFirstVideoStream, Reader::Subtype::kYuy2), Platform::kHResultOk);
  };
  struct Case {
    int64_t seekTo;  // -1: none since the open
    int readsBefore;
  } cases[] = {{-1, 0}, {-1, 11}, {4800000, 0}, {4800000, 3}, {-1, 30}, {8000000, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seek " << c.seekTo << ", reads " << c.readsBefore);
    // The same reads on a reader that keeps its decoder.
    Reader plain;
    open(plain);
    if (c.seekTo >= 0) {
      ASSERT_EQ(plain.setCurrentPosition(c.seekTo), Platform::kHResultOk);
    }
    std::vector<Read> expected;
    for (Read r = readOne(plain); r.time >= 0; r = readOne(plain)) expected.push_back(r);
    ASSERT_GE(expected.size(), 2u);
    for (const Read& r : expected) {
      EXPECT_NEAR(r.luma, 16 + 4 * static_cast<int>(r.time / 400000), 3) << r.time;
    }

    Reader reader;
    open(reader);
    if (c.seekTo >= 0) {
      ASSERT_EQ(reader.setCurrentPosition(c.seekTo), Platform::kHResultOk);
    }
    size_t next = 0;
    // The last picture read stays held across the release, as a caller's cached picture does.
    std::shared_ptr<Reader::Sample> held;
    for (; next < expected.size() && next < static_cast<size_t>(c.readsBefore); ++next) {
      ASSERT_EQ(readOne(reader, &held), expected[next]);
    }
    const int heldLuma = next > 0 ? expected[next - 1].luma : 0;
    reader.releaseVideoDecoder();
    EXPECT_EQ(reader.videoDecoderThreads(), 0);
    reader.releaseVideoDecoder();  // a second release changes nothing
    if (next == expected.size()) {
      // At the end: it stays there until a seek.
      EXPECT_EQ(readOne(reader).time, -1);
      EXPECT_EQ(reader.videoDecoderThreads(), 0);
      ASSERT_EQ(reader.setCurrentPosition(c.seekTo < 0 ? 0 : c.seekTo), Platform::kHResultOk);
      next = 0;
    }
    for (; next < expected.size(); ++next) {
      ASSERT_EQ(readOne(reader), expected[next]) << next;
    }
    EXPECT_EQ(readOne(reader).time, -1);
    EXPECT_GE(reader.videoDecoderThreads(), 1);
    if (held) {
      Reader::Sample::Planes planes;
      ASSERT_TRUE(held->planes420(planes));
      EXPECT_NEAR(planes.data[0][0], heldLuma, 1);
    }
  }
}

// The indexes of files read through are kept by the files' identity within a bound of memory, the least recently
// used going first; a file that changes is read again.
TEST(AvSourceReader, IndexesOfStreamsAreKeptWithinTheirBound) {
  using Platform::PacketIndexStore;
  kvtest::TempDir dir;
  const std::string a = dir.file("a.ts"), b = dir.file("b.ts");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1", "-c:v", "mpeg2video",
                              a, "-c:v", "mpeg2video", "-t", "0.6", b}));
  // The packets one open of the file reads through.
  const auto opening = [](const std::string& path) {
    const uint64_t before = PacketIndexStore::packetsRead();
    Reader reader;
    EXPECT_EQ(reader.open(path, false), Platform::kHResultOk);
    EXPECT_GT(reader.duration(), 0);
    return PacketIndexStore::packetsRead() - before;
  };
  PacketIndexStore::forget();
  const uint64_t readA = opening(a), readB = opening(b);
  EXPECT_GT(readA, readB);
  EXPECT_EQ(opening(a), 0u);
  EXPECT_EQ(opening(b), 0u);
  // Room for one of them: the one used last stays.
  PacketIndexStore::setMostBytes(PacketIndexStore::keptBytes() * 2 / 3);
  EXPECT_EQ(opening(b), 0u);
  EXPECT_EQ(opening(a), readA);
  EXPECT_EQ(opening(b), readB);
  PacketIndexStore::setMostBytes(PacketIndexStore::kDefaultMostBytes);
  // A file written again is another file.
  kvtest::writeFile(b, kvtest::readFile(a));
  EXPECT_EQ(opening(b), readA);
  PacketIndexStore::forget();
}

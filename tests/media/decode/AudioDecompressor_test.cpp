/*
 * Tests Media::AudioDecompressor, which turns compressed sound chunks into the PCM shape set in
 * destinationFormat through a driver chosen by format tag. enumerateDrivers fills a static table
 * that getDrivers queries by tag. A decompressor is then given a source format and a PCM
 * destination, opened, and fed with insertSourceData followed by decode. After each decode, the
 * pending bytes at the end of the used destination are the newly decoded PCM. The tests compare
 * that output with an independent decode of the same file and check partial blocks, a full source
 * buffer and unreadable input.
 */
#include "media/decode/AudioDecompressor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/LogCapture.h"
#include "support/MediaTool.h"
#include "support/RiffFile.h"
#include "support/TestEnv.h"

using Media::AudioDecompressor;

namespace {

// Prepares a decompressor the way the AVI reader does: the stored format, then PCM of the same shape.
void setFormats(AudioDecompressor& d, const std::string& format) {
  // The stored format is copied whole, including any bytes past the fixed fields.
  d.sourceFormat.allocMemory(static_cast<uint32_t>(format.size()));
  std::memcpy(d.sourceFormat.data, format.data(), format.size());
  Media::WaveFormatEx source;
  // Only the first sizeof(source) - 2 bytes are copied, so the struct's last field is left unset
  // and is not used below.
  std::memcpy(static_cast<void*>(&source), format.data(), sizeof(source) - 2);
  d.destinationFormat.formatTag = 1;
  d.destinationFormat.channels = source.channels;
  d.destinationFormat.samplesPerSec = source.samplesPerSec;
  d.destinationFormat.bitsPerSample = 16;
  // 16-bit PCM needs 2 bytes per channel: stereo at 22050 Hz gives blockAlign 4 and avgBytesPerSec
  // 88200.
  d.destinationFormat.blockAlign = static_cast<uint16_t>(source.channels * 2);
  d.destinationFormat.avgBytesPerSec = source.samplesPerSec * source.channels * 2;
}

std::string takePending(AudioDecompressor& d) {
  // Pending bytes are the tail of the used destination, so they start at destination + used -
  // pending.
  const char* start = reinterpret_cast<const char*>(d.header.destination) + d.header.destinationLengthUsed - d.pending;
  std::string pcm(start, d.pending);
  // Zeroing pending keeps the next call from taking the same PCM twice.
  d.pending = 0;
  return pcm;
}

}  // namespace

TEST(AudioDecompressor, TableHoldsCompressedTagsByPriority) {
  // Enumerating twice must still give a table where PCM (1) and float (3) have no drivers and MP3
  // (0x55) has at least two.
  AudioDecompressor::enumerateDrivers();
  AudioDecompressor::enumerateDrivers();
  EXPECT_TRUE(AudioDecompressor::getDrivers(1).empty());
  EXPECT_TRUE(AudioDecompressor::getDrivers(3).empty());
  auto mp3 = AudioDecompressor::getDrivers(0x55);
  ASSERT_GE(mp3.size(), 2u);
  // Entries are keyed by priority, so the first key is the highest priority, 1.
  EXPECT_EQ(mp3.begin()->first, 1u);

  // PCM and float streams are read without a decompressor: open refuses them.
  for (uint16_t tag : {1, 3}) {
    AudioDecompressor d;
    // Fields in order: tag, channels, rate, bytes per second, block align, bits, extra size.
    Media::WaveFormatEx format{tag, 2, 48000, 48000 * 4, 4, 16, 0};
    setFormats(d, std::string(reinterpret_cast<const char*>(&format), sizeof(format)));
    EXPECT_FALSE(d.open());
  }
}

TEST(AudioDecompressor, DecodesAviChunksKeepingPartialBlocks) {
  kvtest::TempDir dir;
  std::string path = dir.file("adpcm.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=300:r=22050:d=1", "-ac", "2", "-c:a", "adpcm_ms", path}));
  ASSERT_TRUE(kvtest::ffmpeg({"-i", path, "-f", "s16le", dir.file("expected.raw")}));
  std::string expected = kvtest::readFile(dir.file("expected.raw"));
  auto streams = kvtest::readRiff(path);
  ASSERT_EQ(streams.size(), 1u);
  const kvtest::RiffStream& audio = streams[0];
  ASSERT_GT(audio.chunks.size(), 2u);

  AudioDecompressor::enumerateDrivers();
  AudioDecompressor d;
  setFormats(d, audio.format);
  ASSERT_TRUE(d.open());
  // The opened decompressor uses the highest-priority driver for tag 2.
  EXPECT_EQ(d.driver, AudioDecompressor::getDrivers(2).begin()->second);
  // Both buffers hold 2 * 22050 * 4 = 176400 bytes, two seconds of 16-bit stereo at 22050 Hz.
  EXPECT_EQ(d.sourceBuffer.size, 2u * 22050 * 4);
  EXPECT_EQ(d.destinationBuffer.size, 2u * 22050 * 4);

  std::string pcm;
  for (const std::string& chunk : audio.chunks) {
    d.insertSourceData(chunk.data(), static_cast<uint32_t>(chunk.size()));
    d.decode();
    pcm += takePending(d);
  }
  // Whole chunks leave no source bytes behind.
  EXPECT_EQ(d.header.sourceLength, 0u);
  EXPECT_TRUE(pcm == expected) << pcm.size() << " bytes against " << expected.size();

  // Two blocks and 10 bytes: the 10 bytes wait at the front of the source buffer.
  d.resetSource();
  const std::string& block = audio.chunks[0];
  // Two whole chunks and 10 bytes of the third: the incomplete block must wait, moved to the front
  // of the source buffer.
  std::string fed = block + audio.chunks[1] + audio.chunks[2].substr(0, 10);
  d.insertSourceData(fed.data(), static_cast<uint32_t>(fed.size()));
  d.decode();
  EXPECT_EQ(d.header.sourceLength, 10u);
  EXPECT_EQ(std::memcmp(d.sourceBuffer.data, audio.chunks[2].data(), 10), 0);
  // After resetSource decoding starts again at the file's start, so the output is the reference's
  // first destinationLengthUsed bytes.
  EXPECT_EQ(takePending(d), expected.substr(0, d.header.destinationLengthUsed));
}

TEST(AudioDecompressor, RefusesOverfullSourceAndSurvivesNoise) {
  AudioDecompressor::enumerateDrivers();
  AudioDecompressor d;
  // An MP3 format with block align 1 and no bit depth.
  Media::WaveFormatEx format{0x55, 2, 44100, 16000, 1, 0, 0};
  setFormats(d, std::string(reinterpret_cast<const char*>(&format), sizeof(format)));
  ASSERT_TRUE(d.open());
  std::string noise(d.sourceBuffer.size, '\0');
  // The source buffer is filled exactly, so one more byte cannot fit.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  d.insertSourceData(noise.data(), static_cast<uint32_t>(noise.size()));
  kvtest::LogCapture log;
  EXPECT_THROW(d.insertSourceData(noise.data(), 1), std::runtime_error);
  EXPECT_TRUE(
      log.contains("ERROR", "Exception", "not enough source buffer. in Media::AudioDecompressor::insertSourceData()"));
  // Bytes that hold no frames decode to nothing, without an error.
  EXPECT_NO_THROW(d.decode());
  // Decoding may consume some or none of the noise, but never leaves more than was inserted.
  EXPECT_LE(d.header.sourceLength, noise.size());
}

/*
 * Writes one uncompressed AVI export into a work file that takes the final name only when save
 * reaches its end. writeHeaders lays out the hdrl list with placeholder JUNK chunks and remembers
 * where each header and index went. save then appends one picture chunk and one sound chunk per
 * frame and logs each in index_. Once the current RIFF list passes riffSizeLimit, changeRiffChunk
 * closes it through finishRiffChunk and opens an AVIX list. finishRiffChunk writes the indexes and
 * patches the remembered headers in place with the running totals.
 */
#include "plugin/output/AviFileSaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/gpu/ImageBuffer.h"
#include "plugin/output/AviFileSave.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr uint32_t kRiff = RiffWriter::fourCC("RIFF");
constexpr uint32_t kList = RiffWriter::fourCC("LIST");
constexpr uint32_t kJunk = RiffWriter::fourCC("JUNK");
constexpr uint32_t kVideoChunk = RiffWriter::fourCC("00db");
constexpr uint32_t kAudioChunk = RiffWriter::fourCC("01wb");
constexpr uint32_t kAlignment = 2048;
// avih flags: has an index, the chunk types are to be trusted.
constexpr uint32_t kAvihFlags = 0x810;
// idx1 flag of a key frame.
constexpr uint32_t kKeyFrame = 0x10;

// Zeros for the reserved chunks.
const uint8_t* zeros() {
  // Sized to SuperIndex, the largest placeholder written from it; the odml placeholder uses its
  // first 260 bytes.
  static const uint8_t block[1624] = {};
  return block;
}

struct VideoType {
  const wchar_t* name;
  int format;
};
constexpr VideoType kVideoTypes[] = {
    {L"RGB24bit", 88}, {L"RGBA32bit", 87}, {L"YUY2", 107}, {L"RGBA64bit(PA64)", 11}, {L"RGBA64bit(HF64)", 10},
};

}  // namespace

int AviFileSaveFile::videoFormatOf(const std::wstring& videoType) {
  for (const VideoType& type : kVideoTypes) {
    if (videoType == type.name) return type.format;
  }
  return 88;
}

int AviFileSaveFile::audioFormatOf(const std::wstring& audioType) {
  return audioType == L"PCM(float)32bit" ? Media::kWaveFormatIeeeFloat : Media::kWaveFormatPcm;
}

// The work path is the chosen path with ".partial" added; save renames it when done.
AviFileSaveFile::AviFileSaveFile(const std::wstring& path, AviFileSave& plugin)
    : OutputFile(path, true), plugin_(plugin), workPath_(path + L".partial") {}

AviFileSaveFile::~AviFileSaveFile() = default;

// Closes the writer first so the kept work file holds everything written; after a finished save,
// or when no work file exists, it returns an empty path.
std::wstring AviFileSaveFile::keepPartialOutput() {
  riff_.close();
  return !finished_ && System::File::exists(workPath_) ? workPath_ : std::wstring();
}

bool AviFileSaveFile::save() {
  videoFormat_ = videoFormatOf(plugin_.videoType);
  formatTag_ = audioFormatOf(plugin_.audioType);
  bitsPerSample_ = formatTag_ == Media::kWaveFormatIeeeFloat ? 32 : 16;
  channels_ = 2;
  // Bytes per sample frame for both channels: 2 x 16 / 8 = 4 for PCM, 2 x 32 / 8 = 8 for float.
  blockAlign_ = channels_ * bitsPerSample_ / 8;

  riff_.open(workPath_);
  index_.reserve(static_cast<size_t>(lastFrame + 1) * 2);
  writeHeaders();

  const uint32_t total = static_cast<uint32_t>(lastFrame) + 1;
  progress.total = total;
  for (int32_t i = 0; i <= lastFrame; ++i) {
    // An abort leaves the loop and falls through to the normal finish and rename, so the file is
    // whole but shorter.
    if (abort) break;
    progress.done = static_cast<uint32_t>(i);
    // A missing picture or sound would shift every later frame against the sound: the file so far is finished
    // (kept as partial) and the export fails naming the frame.
    std::shared_ptr<Media::ImageBuffer> picture = getVideo(i, videoFormat_, 1);
    if (!picture) {
      finishRiffChunk();
      riff_.close();
      throw System::Exception::fromFormat("Plugin::AviFileSaveFile::save", "failed to render frame.", L"frame = %d",
                                          i);
    }
    std::shared_ptr<Media::RawAudioBuffer> block = getAudioBlock(i, formatTag_);
    if (!block) {
      finishRiffChunk();
      riff_.close();
      throw System::Exception::fromFormat("Plugin::AviFileSaveFile::save", "failed to render audio.", L"frame = %d",
                                          i);
    }
    {
      // writeAlignmentJunk fills the same shared buffer under the same mutex, so sizing, filling
      // and writing happen under the lock.
      BitmapBuffer& bitmap = bitmapBuffer();
      std::lock_guard lock(bitmap.mutex);
      Media::ImageBuffer::getBitmapInfoHeader(bitmap.header, videoFormat_, static_cast<int32_t>(picture->width),
                                              picture->height);
      bitmap.data.allocMemory(bitmap.header.biSizeImage);
      picture->copyToBitmap(bitmap.header, bitmap.data.data);
      const uint32_t size = bitmap.header.biSizeImage;
      index_.push_back(IndexEntry{static_cast<uint64_t>(riff_.position()), size, 0, 0});
      largestVideoChunk_ = std::max(largestVideoChunk_, size);
      ++videoChunks_;
      riff_.writeChunk(kVideoChunk, bitmap.data.data, size);
    }
    picture.reset();
    // Chunk size comes from the sample frames actually returned: 1600 samples at 4 bytes give
    // 6400.
    const uint32_t bytes = static_cast<uint32_t>(block->samples) * static_cast<uint32_t>(blockAlign_);
    index_.push_back(IndexEntry{static_cast<uint64_t>(riff_.position()), bytes, 1, 0});
    largestAudioChunk_ = std::max(largestAudioChunk_, bytes);
    audioSamples_ += static_cast<uint64_t>(block->samples);
    riff_.writeChunk(kAudioChunk, block->data.data, bytes);

    // Checked only after both chunks, so a frame's picture and sound always share one RIFF list; a
    // list can run past the limit by up to one frame.
    if (riff_.position() - riffStart_ >= riffSizeLimit.load()) changeRiffChunk();
  }
  finishRiffChunk();
  riff_.close();
  // Runs only after the writer is closed; a failing rename throws with finished_ still false, so
  // keepPartialOutput can still return the work file.
  if (std::rename(System::wideToUtf8(workPath_).c_str(), System::wideToUtf8(path).c_str()) != 0) {
    throw System::Exception::fromLastError("MoveFileExW", "Plugin::AviFileSaveFile::save");
  }
  finished_ = true;
  return true;
}

void AviFileSaveFile::writeHeaders() {
  const auto width = static_cast<uint32_t>(this->width);
  const auto height = static_cast<uint32_t>(this->height);
  riffStart_ = riff_.position();
  riffPosition_ = riff_.beginList(RiffWriter::fourCC("AVI "), kRiff);
  hdrlPosition_ = riff_.beginList(RiffWriter::fourCC("hdrl"), kList);

  // Integer microseconds per frame: scale 1001 and rate 30000 give 1001000000 / 30000 = 33366.
  mainHeader_.microSecPerFrame = static_cast<uint32_t>(static_cast<int64_t>(videoScale) * 1000000 / videoRate);
  mainHeader_.flags = kAvihFlags;
  mainHeader_.streams = 2;
  mainHeader_.width = width;
  mainHeader_.height = height;
  // Stored 8 bytes past the position writeChunk returns, where finishRiffChunk rewrites the
  // patched header.
  avihPosition_ = riff_.writeChunk(RiffWriter::fourCC("avih"), &mainHeader_, sizeof(mainHeader_)) + 8;

  Media::BitmapInfoHeader bitmap;
  Media::ImageBuffer::getBitmapInfoHeader(bitmap, videoFormat_, this->width, this->height);
  strlPosition_ = riff_.beginList(RiffWriter::fourCC("strl"), kList);
  videoHeader_.type = RiffWriter::fourCC("vids");
  videoHeader_.handler = bitmap.biCompression;
  videoHeader_.scale = static_cast<uint32_t>(videoScale);
  videoHeader_.rate = static_cast<uint32_t>(videoRate);
  videoHeader_.frame[2] = this->width;
  videoHeader_.frame[3] = this->height;
  videoStrhPosition_ = riff_.writeChunk(RiffWriter::fourCC("strh"), &videoHeader_, sizeof(videoHeader_)) + 8;
  riff_.writeChunk(RiffWriter::fourCC("strf"), &bitmap, sizeof(bitmap));
  // Room for a super index, left as JUNK unless the file grows into OpenDML; finishRiffChunk then
  // renames it indx and fills it.
  videoIndexPosition_ = riff_.writeChunk(kJunk, zeros(), sizeof(SuperIndex)) + 8;
  videoIndex_.longsPerEntry = 4;
  videoIndex_.chunkId = kVideoChunk;
  riff_.endChunk(strlPosition_);

  strlPosition_ = riff_.beginList(RiffWriter::fourCC("strl"), kList);
  audioHeader_.type = RiffWriter::fourCC("auds");
  audioHeader_.handler = static_cast<uint32_t>(formatTag_);
  audioHeader_.scale = static_cast<uint32_t>(blockAlign_);
  // rate / scale is the sample rate: at 48000 Hz with 4-byte blocks, 192000 / 4 = 48000, and
  // length later counts sample frames.
  audioHeader_.rate = static_cast<uint32_t>(blockAlign_) * static_cast<uint32_t>(audioRate);
  audioHeader_.sampleSize = static_cast<uint32_t>(blockAlign_);
  audioStrhPosition_ = riff_.writeChunk(RiffWriter::fourCC("strh"), &audioHeader_, sizeof(audioHeader_)) + 8;
  WaveFormat wave{};
  wave.formatTag = static_cast<uint16_t>(formatTag_);
  wave.channels = static_cast<uint16_t>(channels_);
  wave.samplesPerSec = static_cast<uint32_t>(audioRate);
  wave.avgBytesPerSec = static_cast<uint32_t>(blockAlign_) * static_cast<uint32_t>(audioRate);
  wave.blockAlign = static_cast<uint16_t>(blockAlign_);
  wave.bitsPerSample = static_cast<uint16_t>(bitsPerSample_);
  riff_.writeChunk(RiffWriter::fourCC("strf"), &wave, sizeof(wave));
  audioIndexPosition_ = riff_.writeChunk(kJunk, zeros(), sizeof(SuperIndex)) + 8;
  audioIndex_.longsPerEntry = 4;
  audioIndex_.chunkId = kAudioChunk;
  riff_.endChunk(strlPosition_);

  odmlPosition_ = riff_.writeChunk(kJunk, zeros(), sizeof(OdmlList)) + 8;
  odml_.type = RiffWriter::fourCC("odml");
  odml_.headerId = RiffWriter::fourCC("dmlh");
  odml_.headerSize = sizeof(OdmlList) - 12;
  riff_.endChunk(hdrlPosition_);

  writeAlignmentJunk();
  moviPosition_ = riff_.beginList(RiffWriter::fourCC("movi"), kList);
}

// Pads with a zeroed JUNK chunk. Example: at position 1000, (1000 + 20) % 2048 = 1020, size 1028,
// and 1000 + 8 + 1028 + 12 = 2048; a remainder of 0 gives a full 2048 rather than nothing.
void AviFileSaveFile::writeAlignmentJunk() {
  // The first chunk of the "movi" list that follows (JUNK header 8 bytes, list header 12) starts on a boundary.
  uint32_t size = kAlignment - static_cast<uint32_t>((riff_.position() + 20) % kAlignment);
  BitmapBuffer& bitmap = bitmapBuffer();
  std::lock_guard lock(bitmap.mutex);
  bitmap.data.allocMemory(size);
  std::memset(bitmap.data.data, 0, size);
  riff_.writeChunk(kJunk, bitmap.data.data, size);
}

void AviFileSaveFile::changeRiffChunk() {
  // The first list change turns on OpenDML, so this finishRiffChunk already writes the first
  // list's standard indexes and renames its placeholders.
  openDml_ = true;
  finishRiffChunk();
  ++riffNumber_;
  riffStart_ = riff_.position();
  videoChunksAtRiff_ = videoChunks_;
  audioSamplesAtRiff_ = audioSamples_;
  index_.clear();
  // Thrown after the previous list is closed; a list numbered kMaxRiffCount, the 101st, would have
  // no super index entry.
  if (riffNumber_ >= kMaxRiffCount) {
    throw System::Exception::fromMessage("Plugin::AviFileSaveFile::changeRiffChunk", "exceeded super index entry max.");
  }
  riffPosition_ = riff_.beginList(RiffWriter::fourCC("AVIX"), kRiff);
  writeAlignmentJunk();
  moviPosition_ = riff_.beginList(RiffWriter::fourCC("movi"), kList);
}

// Order matters: the standard indexes go inside movi before it ends, idx1 follows movi in the
// first list only, and the RIFF list is ended before the headers in the first list are rewritten
// with the running totals.
void AviFileSaveFile::finishRiffChunk() {
  if (openDml_) {
    if (riffNumber_ == 0) {
      riff_.rename(videoIndexPosition_, RiffWriter::fourCC("indx"));
      riff_.rename(audioIndexPosition_, RiffWriter::fourCC("indx"));
    }
    const uint32_t videoInRiff = videoChunks_ - videoChunksAtRiff_;
    writeStandardIndex(videoIndex_, videoIndexPosition_, 0, videoInRiff, videoInRiff);
    // index_ holds only this list's pairs, so its audio entry count is its size less the pictures.
    writeStandardIndex(audioIndex_, audioIndexPosition_, 1, static_cast<uint32_t>(audioSamples_ - audioSamplesAtRiff_),
                       static_cast<uint32_t>(index_.size()) - videoInRiff);
  }
  riff_.endChunk(moviPosition_);

  if (riffNumber_ == 0) {
    std::vector<uint32_t> entries;
    entries.reserve(index_.size() * 4);
    for (const IndexEntry& entry : index_) {
      entries.push_back(entry.stream == 0 ? kVideoChunk : kAudioChunk);
      entries.push_back(kKeyFrame);
      entries.push_back(static_cast<uint32_t>(static_cast<int64_t>(entry.position) - moviPosition_));
      entries.push_back(entry.size);
    }
    const int64_t idx1 = riff_.beginChunk(RiffWriter::fourCC("idx1"));
    riff_.write(entries.data(), entries.size() * sizeof(uint32_t));
    riff_.endChunk(idx1);
  }
  riff_.endChunk(riffPosition_);

  if (riffNumber_ == 0) {
    // avih counts only the first list's frames, since it is patched only while riffNumber_ is 0;
    // the odml total below counts all frames.
    mainHeader_.totalFrames = videoChunks_;
    riff_.rewrite(avihPosition_, &mainHeader_, sizeof(mainHeader_));
  }
  if (openDml_) {
    // The odml placeholder becomes a LIST when the first list closes; its total is rewritten at
    // every later close.
    if (riffNumber_ == 0) riff_.rename(odmlPosition_, kList);
    odml_.totalFrames = videoChunks_;
    riff_.rewrite(odmlPosition_, &odml_, sizeof(odml_));
  }
  videoHeader_.length = videoChunks_;
  videoHeader_.suggestedBufferSize = largestVideoChunk_;
  audioHeader_.length = static_cast<uint32_t>(audioSamples_);
  audioHeader_.suggestedBufferSize = largestAudioChunk_;
  riff_.rewrite(videoStrhPosition_, &videoHeader_, sizeof(videoHeader_));
  riff_.rewrite(audioStrhPosition_, &audioHeader_, sizeof(audioHeader_));
}

// Adds this list's entry to a super index, rewrites that index in place, and writes the matching
// ix00 or ix01 chunk at the current position inside movi.
void AviFileSaveFile::writeStandardIndex(SuperIndex& index, int64_t indexPosition, uint16_t stream,
                                         uint32_t duration, uint32_t count) {
  // Entry size is the 24-byte header plus 8 bytes per chunk, so 100 chunks give 824; past
  // kMaxRiffCount entries the index is rewritten unchanged.
  if (index.entriesInUse < kMaxRiffCount) {
    index.entries[index.entriesInUse] =
        SuperIndexEntry{static_cast<uint64_t>(riff_.position()), 24 + 8 * count, duration};
    ++index.entriesInUse;
  }
  riff_.rewrite(indexPosition, &index, sizeof(index));

  const int64_t payload = riff_.beginChunk(stream == 0 ? RiffWriter::fourCC("ix00") : RiffWriter::fourCC("ix01"));
  StandardIndexHeader header{};
  header.longsPerEntry = 2;
  header.indexType = 1;
  header.entriesInUse = count;
  header.chunkId = index.chunkId;
  header.baseOffset = static_cast<uint64_t>(moviPosition_ + 4);
  riff_.write(&header, sizeof(header));
  std::vector<uint32_t> entries;
  entries.reserve(static_cast<size_t>(count) * 2);
  for (const IndexEntry& entry : index_) {
    if (entry.stream != stream) continue;
    // The offset points at the chunk's data (header + 8) counted from baseOffset; a header at
    // baseOffset + 100 gives 108.
    entries.push_back(static_cast<uint32_t>(entry.position + 8 - header.baseOffset));
    entries.push_back(entry.size | (entry.nonKey ? 0x80000000u : 0u));
  }
  riff_.write(entries.data(), entries.size() * sizeof(uint32_t));
  riff_.endChunk(payload);
}

}  // namespace Plugin

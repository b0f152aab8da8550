#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/output/OutputFile.h"
#include "plugin/output/RiffWriter.h"

namespace Plugin {

class AviFileSave;

// One AVI export: the headers are written first with room for the OpenDML indexes (JUNK chunks), then one
// picture chunk ("00db") and one sound chunk ("01wb") per frame, in RIFF lists of at most about 2 GB; at the end
// of every list the indexes are written and the headers patched in place. The file is written under the chosen
// name with ".partial" added and takes the chosen name only when it is whole (also after an abort, which ends it
// early but whole). A frame whose picture or sound could not be rendered fails the export: the file written so
// far is finished and kept as ".partial", so picture and sound never drift apart in a file that looks whole.
class AviFileSaveFile : public OutputFile {
 public:
  // A RIFF list is closed once it holds this many bytes.
  static constexpr int64_t kRiffSizeLimit = 0x7E000000;
  // The limit in force: tests lower it to reach the OpenDML form with small files.
  static inline std::atomic<int64_t> riffSizeLimit{kRiffSizeLimit};
  // The super indexes have room for this many RIFF lists.
  static constexpr int32_t kMaxRiffCount = 100;

  AviFileSaveFile(const std::wstring& path, AviFileSave& plugin);
  ~AviFileSaveFile() override;

  bool save() override;
  std::wstring keepPartialOutput() override;

  // The settings' texts as the writer understands them.
  static int videoFormatOf(const std::wstring& videoType);
  static int audioFormatOf(const std::wstring& audioType);

 private:
#pragma pack(push, 1)
  struct MainHeader {
    uint32_t microSecPerFrame, maxBytesPerSec, paddingGranularity, flags, totalFrames, initialFrames, streams,
        suggestedBufferSize, width, height, reserved[4];
  };
  struct StreamHeader {
    uint32_t type, handler, flags;
    uint16_t priority, language;
    uint32_t initialFrames, scale, rate, start, length, suggestedBufferSize, quality, sampleSize;
    int32_t frame[4];
  };
  struct WaveFormat {
    uint16_t formatTag, channels;
    uint32_t samplesPerSec, avgBytesPerSec;
    uint16_t blockAlign, bitsPerSample, extraSize;
  };
  struct SuperIndexEntry {
    uint64_t offset;
    uint32_t size, duration;
  };
  struct SuperIndex {
    uint16_t longsPerEntry;
    uint8_t indexSubType, indexType;
    uint32_t entriesInUse, chunkId, reserved[3];
    SuperIndexEntry entries[kMaxRiffCount];
  };
  struct OdmlList {
    uint32_t type, headerId, headerSize, totalFrames, reserved[61];
  };
  struct StandardIndexHeader {
    uint16_t longsPerEntry;
    uint8_t indexSubType, indexType;
    uint32_t entriesInUse, chunkId;
    uint64_t baseOffset;
    uint32_t reserved;
  };
#pragma pack(pop)
  static_assert(sizeof(MainHeader) == 56 && sizeof(StreamHeader) == 64 && sizeof(WaveFormat) == 18);
  static_assert(sizeof(SuperIndex) == 1624 && sizeof(OdmlList) == 260 && sizeof(StandardIndexHeader) == 24);

  struct IndexEntry {
    uint64_t position;  // of the chunk's header
    uint32_t size;
    uint16_t stream;  // 0 picture, 1 sound
    uint8_t nonKey;
  };

  void writeHeaders();
  void writeAlignmentJunk();
  void writeFrame(int32_t frame);
  void changeRiffChunk();
  void finishRiffChunk();
  void writeStandardIndex(SuperIndex& index, int64_t indexPosition, uint16_t stream, uint32_t duration,
                          uint32_t count);

  AviFileSave& plugin_;
  std::wstring workPath_;
  bool finished_ = false;

  int videoFormat_ = 88;
  int formatTag_ = 1;
  int bitsPerSample_ = 16;
  int channels_ = 2;
  int blockAlign_ = 4;

  RiffWriter riff_;
  int64_t riffPosition_ = 0;  // the current RIFF list's payload
  int64_t hdrlPosition_ = 0;
  int64_t strlPosition_ = 0;
  int64_t moviPosition_ = 0;
  int64_t avihPosition_ = 0;
  int64_t videoStrhPosition_ = 0;
  int64_t audioStrhPosition_ = 0;
  int64_t videoIndexPosition_ = 0;
  int64_t audioIndexPosition_ = 0;
  int64_t odmlPosition_ = 0;

  MainHeader mainHeader_{};
  StreamHeader videoHeader_{};
  StreamHeader audioHeader_{};
  SuperIndex videoIndex_{};
  SuperIndex audioIndex_{};
  OdmlList odml_{};

  int32_t riffNumber_ = 0;
  bool openDml_ = false;
  int64_t riffStart_ = 0;  // where the current RIFF list's header begins
  uint32_t videoChunks_ = 0;
  uint32_t videoChunksAtRiff_ = 0;
  uint64_t audioSamples_ = 0;
  uint64_t audioSamplesAtRiff_ = 0;
  uint32_t largestVideoChunk_ = 0;
  uint32_t largestAudioChunk_ = 0;
  std::vector<IndexEntry> index_;
};

}  // namespace Plugin

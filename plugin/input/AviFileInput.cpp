/*
 * Reads AVI files. FileParse walks the RIFF chunk tree through bounded reads and takes timing and
 * format from the stream headers. It builds a video index of chunk positions with key-frame marks
 * and an audio index with running byte totals, from OpenDML standard indexes, the idx1 index or a
 * walk of the movi list. AviFileInput::open runs the parse, opens the audio and video paths and
 * numbers the non-empty video chunks as pictures. readVideo copies uncompressed pictures straight
 * from the file, or drives a codec through decodePicture and receivePictures, whose run state,
 * key-frame leads and last decoded frame persist across calls. readAudio serves one-second blocks
 * and continues the codec's output and the index position when blocks come in sequence.
 */
#include "plugin/input/AviFileInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/BitmapInfoHeader.h"
#include "media/gpu/ImageBuffer.h"
#include "render/cache/TransferBuffer.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Plugin {
namespace {

using Media::fourCC;

// Places named in the exceptions and log lines raised while parsing and while reading video.
constexpr const char* kParsePlace = "Plugin::AviFileInput::FileParse::open";
constexpr const char* kVideoPlace = "Plugin::AviFileInput::readVideo";
// findStreamFormat refuses stream formats of this size or larger, so a format size read from the
// file never drives a large allocation.
constexpr uint32_t kMaxFormatSize = 65536;
// The largest width or height openVideoDecompressor accepts; it also bounds the negative heights
// that are turned positive.
constexpr int32_t kMaxSide = 16384;

// The stream header as it is stored (56 bytes).
#pragma pack(push, 1)
struct StreamHeader {
  uint32_t type;
  uint32_t handler;
  uint32_t flags;
  uint16_t priority;
  uint16_t language;
  uint32_t initialFrames;
  // rate / scale gives units per second; readAudio and openAudioDecompressor divide them, in
  // integer division, to get stored blocks per second.
  uint32_t scale;
  uint32_t rate;
  uint32_t start;
  // A frame count for video and a stored block count for audio.
  uint32_t length;
  uint32_t suggestedBufferSize;
  uint32_t quality;
  // When this is zero, getAudioStreamHeader leaves the audio stream unflagged.
  uint32_t sampleSize;
  int16_t frame[4];
};
// The common head of an OpenDML index chunk body, read after the 8-byte chunk header.
// readSuperIndex reads entries 24 bytes into the body; readStandardIndex reads a 64-bit base
// offset at body offset 12 and entries at body offset 24.
struct IndexHeader {
  uint16_t longsPerEntry;
  uint8_t subType;
  uint8_t type;
  uint32_t entriesInUse;
  // Its low two bytes are the stream prefix that readStandardIndex matches against the video and
  // audio prefixes.
  uint32_t chunkId;
};
#pragma pack(pop)
static_assert(sizeof(StreamHeader) == 56);
static_assert(sizeof(IndexHeader) == 12);

// Upper-cases ASCII letters only; every other byte passes through unchanged.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Upper-cases each of the four bytes in place, so '00dc' becomes '00DC'.
uint32_t upperCode(uint32_t code) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= uint32_t(upper(static_cast<uint8_t>(code >> (8 * i)))) << (8 * i);
  return out;
}

// A FOURCC with its letters upper-cased; "DIB " (either byte order) is 0, uncompressed.
uint32_t normalizeCode(uint32_t code) {
  const uint32_t c = upperCode(code);
  if (c == fourCC('D', 'I', 'B', ' ') || c == fourCC(' ', 'B', 'I', 'D')) return 0;
  return c;
}

// Compares chunk identifiers without regard to letter case, as scanMoviList does for movi entries.
bool sameCode(uint32_t a, uint32_t b) { return normalizeCode(a) == normalizeCode(b); }

// The chunk prefix of stream k: "0" and the digit.
uint16_t streamPrefix(int k) { return static_cast<uint16_t>('0' | (('0' + k) << 8)); }

// Returns an identifier's first two characters (its low bytes, as stored little-endian), e.g. the
// '01' of '01wb'; suffixOf gives the last two.
uint16_t prefixOf(uint32_t id) { return static_cast<uint16_t>(id & 0xFFFF); }
uint16_t suffixOf(uint32_t id) { return static_cast<uint16_t>(id >> 16); }
// Packs two characters the way suffixOf returns them, so suffix('d','c') matches the 'dc' of
// '00dc'.
constexpr uint16_t suffix(char a, char b) { return static_cast<uint16_t>(uint8_t(a) | uint8_t(b) << 8); }

// Maps the output compression and bit depth to the image buffer's pixel-format code. A result of 0
// means the form is not served, and openVideoDecompressor treats that as failure.
int32_t pixelFormatOf(uint32_t compression, int bits) {
  if (compression == 0 && bits == 32) return 87;
  if (compression == 0 && bits == 24) return 88;
  if (compression == fourCC('Y', 'U', 'Y', '2')) return 107;
  if (compression == fourCC('P', 'A', '6', '4')) return 11;
  if (compression == fourCC('H', 'F', '6', '4')) return 10;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

AviFileInput::FileParse::FileParse(AviFileInput& input) : input(input) {}

// Every parse read goes through here, so each one is bounded by the fileSize taken at open. The
// subtraction form keeps position + size from overflowing.
void AviFileInput::FileParse::read(uint64_t position, void* data, size_t size) {
  // Reads past the end fail before the descriptor is asked, with the short-read error.
  if (position > fileSize || size > fileSize - position)
    throw System::Exception::fromErrorCode("System::File::readBlock", System::Exception::kErrorReadFault);
  file.seek(static_cast<int64_t>(position));
  file.readBlock(data, size);
}

// Scans sibling chunks from inside.cursor and moves the cursor past each one (its size padded to
// even), so repeated calls continue where the last one stopped. A plain chunk with the code
// matches, and so does a LIST whose type is the code. found then covers the body (after the LIST
// type), clipped to inside's end, with its cursor at its start. Example: a 'strl' LIST of size 100
// at 1000 gives found start 1012 and size 96, and leaves inside.cursor at 1108.
bool AviFileInput::FileParse::findChunk(uint32_t code, Range& inside, Range& found) {
  while (inside.cursor + 8 <= inside.end()) {
    const uint64_t at = inside.cursor;
    uint32_t header[2];
    read(at, header, sizeof(header));
    // Odd sizes are padded by one byte: a size of 5 moves the cursor 14 bytes, not 13.
    inside.cursor = at + ((uint64_t{header[1]} + 8 + 1) & ~uint64_t{1});
    if (header[0] == code) {
      // The end - min(end, start) form keeps the clipped size at zero when a header sits at the
      // very end.
      found = Range{at + 8, std::min<uint64_t>(header[1], inside.end() - std::min(inside.end(), at + 8)), at + 8};
      return true;
    }
    // A LIST body starts with its 4-byte type, so a LIST smaller than 4 cannot name one.
    if (header[0] == fourCC('L', 'I', 'S', 'T') && header[1] >= 4) {
      uint32_t type = 0;
      read(at + 8, &type, sizeof(type));
      if (type == code) {
        found = Range{at + 12, std::min<uint64_t>(header[1] - 4u, inside.end() - std::min(inside.end(), at + 12)),
                      at + 12};
        return true;
      }
    }
  }
  return false;
}

// The order matters here. The stream headers set videoPrefix and audioPrefix before any index is
// read, because every index assigns chunks to streams by those prefixes.
void AviFileInput::FileParse::open(const std::wstring& path) {
  file.open(path, System::File::kRead);
  fileSize = static_cast<uint64_t>(file.getSize());
  uint32_t riff[3] = {0, 0, 0};
  // A file under 8 bytes leaves riff zeroed, so it fails the RIFF check instead of reading past
  // the end.
  if (fileSize >= 8) read(0, riff, 8);
  if (riff[0] != fourCC('R', 'I', 'F', 'F'))
    throw System::Exception::fromMessage("Media::RiffFile::getRiffChunk", "invalid RIFF file.");
  if (fileSize >= 12) read(8, &riff[2], 4);
  if (riff[2] != fourCC('A', 'V', 'I', ' ')) throw System::Exception::fromMessage(kParsePlace, "AVI chunk not found.");
  // A RIFF size that claims more than the file holds is cut to the file (a file cut short keeps what it has).
  body = Range{12, std::min<uint64_t>(riff[1] >= 4 ? riff[1] - 4u : 0, fileSize - 12), 12};
  if (!findChunk(fourCC('h', 'd', 'r', 'l'), body, hdrl))
    throw System::Exception::fromMessage(kParsePlace, "hdrl chunk not found.");
  {
    // Copies leave hdrl's cursor untouched; only whether an OpenDML header list exists matters.
    Range within = hdrl;
    Range found;
    odml = findChunk(fourCC('o', 'd', 'm', 'l'), within, found);
  }
  // k counts stream lists in order, so the n-th strl gets stream n's prefix even when its header
  // is skipped.
  int k = 0;
  Range list = hdrl;
  while (findChunk(fourCC('s', 't', 'r', 'l'), list, strl)) {
    Range header = strl;
    Range strh;
    const int stream = k++;
    if (stream > 9) break;  // chunk prefixes exist for streams 0 to 9
    // A stream list without a complete header is skipped but still uses up its number.
    if (!findChunk(fourCC('s', 't', 'r', 'h'), header, strh) || strh.size < sizeof(StreamHeader)) continue;
    StreamHeader sh;
    read(strh.start, &sh, sizeof(sh));
    if (sh.type == fourCC('v', 'i', 'd', 's')) {
      Range s = strl;
      // Every video list with a usable format calls this, and a later one replaces the prefix and
      // fields an earlier one set.
      getVideoStreamHeader(s, streamPrefix(stream));
      // Super indexes are read only in OpenDML files once a video stream has been accepted; their
      // sizes add to a reservation hint.
      if (odml && (input.flags & kVideo)) {
        Range x = strl;
        videoHint += readSuperIndex(x);
      }
    } else if (sh.type == fourCC('a', 'u', 'd', 's')) {
      Range s = strl;
      getAudioStreamHeader(s, streamPrefix(stream));
      if (odml && (input.flags & kAudio)) {
        Range x = strl;
        audioHint += readSuperIndex(x);
      }
    }
  }
  // Without OpenDML index positions the idx1 index is used, and without that the movi list itself
  // is walked.
  if (indexPositions.empty()) {
    Range within = body;
    // Both paths need movi: idx1 offsets may be relative to it, and the scan walks it.
    if (!findChunk(fourCC('m', 'o', 'v', 'i'), within, movi))
      throw System::Exception::fromMessage(kParsePlace, "movi chunk not found.");
    Range idx1;
    Range after = body;
    // Both searches start from a copy of body, just past hdrl, so the movi search does not move
    // where the idx1 search begins.
    if (findChunk(fourCC('i', 'd', 'x', '1'), after, idx1)) {
      readOldIndex(idx1);
    } else {
      scanMoviList();
    }
  } else {
    // An OpenDML file takes only the standard indexes its super indexes point to; idx1 is not
    // read.
    readStandardIndex();
  }
  // A header count larger than the index is cut to the index: a header of 300 frames with 280
  // indexed entries gives 280. A smaller header count stays as it is.
  if ((input.flags & kVideo) && input.videoIndex.size() < static_cast<size_t>(std::max(input.frameCount, 0))) {
    System::Log::info(kParsePlace, "invalid video frame num info.");
    input.frameCount = static_cast<int32_t>(input.videoIndex.size());
  }
  // The audio count likewise falls to what the indexed bytes hold, as finishAudioCount computed
  // it.
  if ((input.flags & kAudio) && input.computedSampleCount < input.headerSampleCount) {
    System::Log::info(kParsePlace, "invalid audio sample num info.");
    input.sampleCount = input.computedSampleCount;
  }
  // A chunk that an index places (partly) past the end of the file is read as an empty one: frames keep their
  // numbers, and nothing is read from outside the file.
  size_t outside = 0;
  // An entry set to size 0 acts like an empty chunk in pictureChunk, in open's picture numbering
  // and in readAudio, which skips it.
  auto clip = [&](uint64_t position, uint32_t& size) {
    if (position <= fileSize && size <= fileSize - position) return;
    size = 0;
    ++outside;
  };
  for (VideoEntry& entry : input.videoIndex) clip(entry.position, entry.size);
  for (AudioEntry& entry : input.audioIndex) clip(entry.position, entry.size);
  if (outside != 0) System::Log::warn(kParsePlace, "chunks out of file: %d", static_cast<int>(outside));
}

// Finds a stream's format chunk within the list and fails when it is missing or too large.
bool AviFileInput::FileParse::findStreamFormat(const Range& strl, Range& strf, const char* place) {
  Range formatList = strl;
  if (!findChunk(fourCC('s', 't', 'r', 'f'), formatList, strf)) return false;
  if (strf.size >= kMaxFormatSize) {
    System::Log::info(place, "invalid stream format size.");
    return false;
  }
  return true;
}

// Reads the video stream header, then reads the whole format chunk into the video decompressor's
// source format, and takes size, timing, length and handler from them. When the format is missing,
// too large or shorter than a bitmap header, nothing is set and the stream stays unflagged.
void AviFileInput::FileParse::getVideoStreamHeader(Range& s, uint32_t prefix) {
  Range header = s;
  Range strh;
  // open has already checked that this list holds a full stream header.
  findChunk(fourCC('s', 't', 'r', 'h'), header, strh);
  StreamHeader sh;
  read(strh.start, &sh, sizeof(sh));
  Range strf;
  if (!findStreamFormat(s, strf, "Plugin::AviFileInput::FileParse::getVideoStreamHeader")) return;
  if (strf.size < sizeof(Media::BitmapInfoHeader)) return;
  System::DataBuffer& format = input.videoDecompressor.sourceFormat;
  format.allocMemory(static_cast<uint32_t>(strf.size));
  read(strf.start, format.data, strf.size);
  Media::BitmapInfoHeader bih;
  std::memcpy(&bih, format.data, sizeof(bih));
  videoPrefix = static_cast<uint16_t>(prefix);
  input.width = bih.biWidth;
  input.height = bih.biHeight;
  input.rate = sh.rate;
  input.scale = sh.scale;
  // Lengths above INT32_MAX are capped, so frameCount stays a non-negative int.
  input.frameCount = static_cast<int32_t>(std::min<uint32_t>(sh.length, INT32_MAX));
  // The header's handler wins; when it is 0 (empty or 'DIB ') the format's compression is used
  // instead. Upper-casing lets 'yuy2' match 'YUY2' later.
  input.handler = normalizeCode(sh.handler);
  if (input.handler == 0) input.handler = normalizeCode(bih.biCompression);
  input.flags |= kVideo;
}

// Reads the audio header and at least a full WaveFormatEx, zero-filled. A stream with
// variable-size blocks (sampleSize 0) keeps its format bytes but is not flagged as audio.
void AviFileInput::FileParse::getAudioStreamHeader(Range& s, uint32_t prefix) {
  Range header = s;
  Range strh;
  findChunk(fourCC('s', 't', 'r', 'h'), header, strh);
  StreamHeader sh;
  read(strh.start, &sh, sizeof(sh));
  Range strf;
  if (!findStreamFormat(s, strf, "Plugin::AviFileInput::FileParse::getAudioStreamHeader")) return;
  // 16 bytes hold every field read below except the record's size field.
  if (strf.size < 16) return;
  System::DataBuffer& format = input.audioDecompressor.sourceFormat;
  // The stored record may stop before its size field: the rest reads as zero.
  format.allocMemory(static_cast<uint32_t>(std::max<uint64_t>(strf.size, sizeof(Media::WaveFormatEx))));
  std::memset(format.data, 0, format.size);
  read(strf.start, format.data, strf.size);
  if (sh.sampleSize == 0) return;  // variable-size blocks: not served
  Media::WaveFormatEx wf;
  std::memcpy(&wf, format.data, sizeof(wf));
  audioPrefix = static_cast<uint16_t>(prefix);
  input.formatTag = wf.formatTag;
  input.bitsPerSample = wf.bitsPerSample;
  input.samplesPerSecond = static_cast<int32_t>(wf.samplesPerSec);
  input.channels = wf.channels;
  // headerSampleCount keeps the stored value for open's check. sampleCount may be lowered there or
  // recomputed in openAudioDecompressor.
  input.headerSampleCount = sh.length;
  input.sampleCount = sh.length;
  input.headerRate = sh.rate;
  input.headerScale = sh.scale;
  // The bytes per stored block are blockAlign, or the sample frame size when it is 0: 16 bits x 2
  // channels / 8 = 4.
  input.storedBlockSize = wf.blockAlign != 0 ? wf.blockAlign : static_cast<uint32_t>(wf.bitsPerSample * wf.channels / 8);
  input.flags |= kAudio;
}

// Appends the file position of every standard index named by an 'indx' super index (16-byte
// entries from 24 bytes into the body). It returns the sum of size / 8 - 3 over the entries as an
// entry-count hint; for example, size 824 adds 100.
uint64_t AviFileInput::FileParse::readSuperIndex(Range& s) {
  Range indx;
  if (!findChunk(fourCC('i', 'n', 'd', 'x'), s, indx) || indx.size < 24) return 0;
  IndexHeader header;
  read(indx.start, &header, sizeof(header));
  // entriesInUse counts only as far as the chunk has room for 16-byte entries.
  const uint64_t entries = std::min<uint64_t>(header.entriesInUse, (indx.size - 24) / 16);
  std::vector<uint8_t> data(static_cast<size_t>(entries * 16));
  if (!data.empty()) read(indx.start + 24, data.data(), data.size());
  uint64_t hint = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    uint64_t position;
    uint32_t size;
    std::memcpy(&position, &data[i * 16], 8);
    std::memcpy(&size, &data[i * 16 + 8], 4);
    indexPositions.push_back(position);
    if (size / 8 > 3) hint += size / 8 - 3;
  }
  return hint;
}

// Counts samples as whole stored blocks in the indexed bytes: 1,000,000 bytes at 4 bytes a block
// gives 250,000. With no bytes or an unknown block size the count is left unchanged.
void AviFileInput::FileParse::finishAudioCount(uint64_t total) {
  if (total == 0 || input.storedBlockSize == 0) return;
  input.computedSampleCount = static_cast<int64_t>(total / input.storedBlockSize);
}

// Reads every standard index in indexPositions. Entries with the video prefix go to the video
// index, and bit 31 of the size marks a non-key frame. Entries with the audio prefix go to the
// audio index with the running byte total. Other prefixes are dropped, and offsets are relative to
// each index's 64-bit base offset.
void AviFileInput::FileParse::readStandardIndex() {
  // The hints come from the file: no reservation beyond what the file could hold.
  input.videoIndex.reserve(static_cast<size_t>(std::min(videoHint, fileSize / 8)));
  input.audioIndex.reserve(static_cast<size_t>(std::min(audioHint, fileSize / 8)));
  uint64_t total = 0;
  std::vector<uint8_t> data;
  // Every entry takes 8 bytes of the file: counts are bounded by what the file holds before anything is
  // allocated, both per index (a size or count that claims more is cut to the file, as a file cut short) and
  // over all of them (a super index naming one standard index many times).
  uint64_t budget = fileSize / 8;
  for (uint64_t position : indexPositions) {
    uint32_t chunkHeader[2];
    read(position, chunkHeader, sizeof(chunkHeader));
    IndexHeader header;
    read(position + 8, &header, sizeof(header));
    uint64_t baseOffset = 0;
    read(position + 20, &baseOffset, 8);
    const uint64_t stored = std::min<uint64_t>(chunkHeader[1] >= 24 ? chunkHeader[1] - 24u : 0,
                                               fileSize - std::min(fileSize, position + 32));
    // Example: entriesInUse 1,000,000 in a chunk of size 824 gives min(1,000,000, 100, budget) =
    // 100 entries.
    const uint64_t entries = std::min({uint64_t{header.entriesInUse}, stored / 8, budget});
    budget -= entries;
    data.resize(static_cast<size_t>(entries * 8));
    if (!data.empty()) read(position + 32, data.data(), data.size());
    const uint16_t prefix = prefixOf(header.chunkId);
    for (uint64_t i = 0; i < entries; ++i) {
      uint32_t offset;
      uint32_t size;
      std::memcpy(&offset, &data[i * 8], 4);
      std::memcpy(&size, &data[i * 8 + 4], 4);
      if (prefix == videoPrefix) {
        // A set bit 31 becomes notKeyFrame 1; the low 31 bits are the size.
        input.videoIndex.push_back({baseOffset + offset, size & 0x7FFFFFFFu, static_cast<uint8_t>(size >> 31)});
      } else if (prefix == audioPrefix) {
        // storedBefore is the stream's byte total before this chunk, which readAudio searches when
        // it seeks.
        input.audioIndex.push_back({total, baseOffset + offset, size & 0x7FFFFFFFu});
        total += size & 0x7FFFFFFFu;
      }
    }
  }
  finishAudioCount(total);
}

// Reads idx1's 16-byte entries. Offsets count as relative to movi when the first one lies below
// movi's body start, and otherwise as absolute offsets of the chunk header. Either way, position
// lands on the chunk's data, 8 bytes past its header.
void AviFileInput::FileParse::readOldIndex(const Range& idx1) {
  const uint64_t entries = idx1.size / 16;
  std::vector<uint8_t> data(static_cast<size_t>(entries * 16));
  if (!data.empty()) read(idx1.start, data.data(), data.size());
  uint64_t total = 0;
  bool relative = false;
  for (uint64_t i = 0; i < entries; ++i) {
    uint32_t entry[4];  // identifier, flags, offset, size
    std::memcpy(entry, &data[i * 16], 16);
    if (i == 0) relative = entry[2] < movi.start;
    // Relative offsets count from the 'movi' type word 4 bytes before movi.start, so offset 4
    // names the first chunk, whose data lies at movi.start + 8.
    const uint64_t position = relative ? movi.start + 4 + entry[2] : uint64_t{entry[2]} + 8;
    const uint16_t prefix = prefixOf(entry[0]);
    if (prefix == videoPrefix) {
      // A palette change belongs to the stream but is no frame.
      if (suffixOf(entry[0]) == suffix('p', 'c')) continue;
      // An entry without flag bit 0x10 is marked as not a key frame.
      input.videoIndex.push_back({position, entry[3], static_cast<uint8_t>((entry[1] & 0x10) == 0)});
    } else if (prefix == audioPrefix) {
      input.audioIndex.push_back({total, position, entry[3]});
      total += entry[3];
    }
  }
  finishAudioCount(total);
}

// Walks movi's chunks directly when no index exists. 'db' chunks of the video prefix count as key
// frames, 'dc' chunks as other frames and 'wb' chunks of the audio prefix as audio, with letters
// compared case-blind.
void AviFileInput::FileParse::scanMoviList() {
  const uint32_t keyFrame = uint32_t(videoPrefix) | uint32_t(suffix('d', 'b')) << 16;
  const uint32_t frame = uint32_t(videoPrefix) | uint32_t(suffix('d', 'c')) << 16;
  const uint32_t sound = uint32_t(audioPrefix) | uint32_t(suffix('w', 'b')) << 16;
  uint64_t total = 0;
  uint64_t cursor = movi.start;
  while (cursor + 8 <= movi.end()) {
    uint32_t header[2];
    read(cursor, header, sizeof(header));
    if (sameCode(header[0], keyFrame)) {
      input.videoIndex.push_back({cursor + 8, header[1], 0});
    } else if (sameCode(header[0], frame)) {
      input.videoIndex.push_back({cursor + 8, header[1], 1});
    } else if (sameCode(header[0], sound)) {
      input.audioIndex.push_back({total, cursor + 8, header[1]});
      total += header[1];
    }
    cursor += (uint64_t{header[1]} + 8 + 1) & ~uint64_t{1};
  }
  finishAudioCount(total);
}

// ---------------------------------------------------------------------------------------------------------------

AviFileInput::AviFileInput() = default;
AviFileInput::~AviFileInput() = default;

// Parses, then drops either stream whose count is not positive or whose decompressor does not
// open. chunkPictures_[n] counts the non-empty chunks before n: sizes 500, 0, 300 give 0, 1, 1.
// firstPictureChunk_ becomes the first non-empty chunk.
bool AviFileInput::open(const std::wstring& path) {
  try {
    FileParse parse(*this);
    parse.open(path);
    if (flags & kAudio) {
      if (sampleCount <= 0 || !openAudioDecompressor()) flags &= ~kAudio;
    }
    if (flags & kVideo) {
      if (frameCount <= 0 || !openVideoDecompressor()) flags &= ~kVideo;
    }
    if (flags & kVideo) {
      chunkPictures_.resize(videoIndex.size());
      int32_t pictures = 0;
      for (size_t n = 0; n < videoIndex.size(); ++n) {
        chunkPictures_[n] = pictures;
        if (videoIndex[n].size != 0) {
          if (firstPictureChunk_ < 0) firstPictureChunk_ = static_cast<int32_t>(n);
          ++pictures;
        }
      }
      // -1 marks a key frame whose number of leading pictures is not yet known; receivePictures
      // fills it in.
      leadingPictures_.assign(videoIndex.size(), -1);
    }
    // Each reader seeks its own handle, so video and audio reads do not move each other's
    // position.
    if (flags & kVideo) videoFile.open(path, System::File::kRead);
    if (flags & kAudio) audioFile.open(path, System::File::kRead);
  } catch (const std::exception&) {
    return false;  // the exception wrote its ERROR line
  }
  return true;
}

// PCM (tag 1) and float (tag 3) pass through as stored; any other tag is converted by an audio
// codec to 16-bit PCM at the same rate and channels. Either way the result must be 16-bit PCM or
// 32-bit float of one or two channels. The output tag and depth then replace formatTag and
// bitsPerSample.
bool AviFileInput::openAudioDecompressor() {
  if (samplesPerSecond <= 0 || samplesPerSecond > kMaxSamplesPerSecond) {
    System::Log::info("Plugin::AviFileInput::openAudioDecompressor", "audio sampling rate not supported. rate=%d",
                      samplesPerSecond);
    return false;
  }
  if (formatTag == 1 || formatTag == 3) {
    outputTag = formatTag;
    outputBits = bitsPerSample;
  } else {
    if (audioDecompressor.sourceFormat.size == 0 || channels <= 0) return false;
    Media::AudioDecompressor::enumerateDrivers();
    Media::WaveFormatEx& out = audioDecompressor.destinationFormat;
    out.formatTag = 1;
    out.channels = static_cast<uint16_t>(channels);
    out.samplesPerSec = static_cast<uint32_t>(samplesPerSecond);
    out.bitsPerSample = 16;
    // With 2 channels, blockAlign is 4, and at 44,100 Hz avgBytesPerSec is 176,400.
    out.blockAlign = static_cast<uint16_t>(channels * 2);
    out.avgBytesPerSec = out.samplesPerSec * out.blockAlign;
    out.size = 0;
    if (!audioDecompressor.open()) return false;
    useAudioDecompressor = true;
    outputTag = 1;
    outputBits = 16;
    // The stream's length counts stored blocks: the samples follow from the stored bytes per second.
    const uint64_t storedPerSecond = headerScale != 0 ? uint64_t{headerRate / headerScale} * storedBlockSize : 0;
    if (storedPerSecond != 0) {
      const uint64_t stored = audioIndex.empty() ? 0 : audioIndex.back().storedBefore + audioIndex.back().size;
      // Example: 24 stored blocks a second of 1024 bytes is 24,576 bytes a second, so 245,760
      // indexed bytes at 48,000 Hz give 480,000 samples.
      sampleCount = static_cast<int64_t>(stored * static_cast<uint64_t>(samplesPerSecond) / storedPerSecond);
    }
  }
  // The planar blocks take 16-bit PCM and 32-bit float of one or two channels.
  const bool accepted = (outputTag == 1 && outputBits == 16) || (outputTag == 3 && outputBits == 32);
  if (!accepted || (channels != 1 && channels != 2)) {
    System::Log::info("Plugin::AviFileInput::openAudioDecompressor", "audio format not supported. tag=%d bit=%d ch=%d",
                      formatTag, bitsPerSample, channels);
    return false;
  }
  formatTag = outputTag;
  bitsPerSample = outputBits;
  return true;
}

// Uncompressed forms (handler 0, YUY2, PA64, HF64) are read straight from the file, with an output
// header built from the stored bit depth. Any other handler opens a codec, first by handler, then
// by the format's compression, then by a search, and asks it for YUY2, then 32-bit, then 24-bit
// RGB output. pixelFormatOf must know the result, or the stream is refused.
bool AviFileInput::openVideoDecompressor() {
  const bool uncompressed = handler == 0 || handler == fourCC('Y', 'U', 'Y', '2') ||
                            handler == fourCC('P', 'A', '6', '4') || handler == fourCC('H', 'F', '6', '4');
  // A negative height stores the rows top-down. RGB rows are flipped on reading; the other uncompressed forms are
  // top-down whatever the sign. A decoder is handed the stored header, which must be bottom-up.
  if (uncompressed && height < 0 && height >= -kMaxSide) {
    height = -height;
    topDown = handler == 0;
  }
  if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide || rate == 0 || scale == 0) return false;
  const Media::BitmapInfoHeader* stored =
      videoDecompressor.sourceFormat.size >= sizeof(Media::BitmapInfoHeader)
          ? reinterpret_cast<const Media::BitmapInfoHeader*>(videoDecompressor.sourceFormat.data)
          : nullptr;
  uint32_t compression = 0;
  int bits = 0;
  if (uncompressed) {
    if (!stored) return false;
    bits = stored->biBitCount;
    outputHeader = Media::BitmapInfoHeader{};
    outputHeader.biSize = sizeof(Media::BitmapInfoHeader);
    outputHeader.biWidth = width;
    outputHeader.biHeight = height;
    outputHeader.biPlanes = 1;
    outputHeader.biBitCount = static_cast<uint16_t>(bits);
    outputHeader.biCompression = handler;
    // Rows are padded to 4 bytes: width 1001 at 24 bits is 3003 bytes, stored as 3004 per row,
    // times the height.
    outputHeader.biSizeImage = static_cast<uint32_t>(height) * ((static_cast<uint32_t>(width) * bits / 8 + 3) & ~3u);
    compression = handler;
    useVideoDecompressor = false;
  } else {
    if (!stored) return false;
    if (!videoDecompressor.openCodec(handler) && !videoDecompressor.openCodec(stored->biCompression) &&
        !videoDecompressor.locateCodec())
      return false;
    // The output forms are tried in this order; the first one the codec accepts decides
    // compression and bits.
    if (videoDecompressor.begin(fourCC('Y', 'U', 'Y', '2'), 16)) {
      compression = fourCC('Y', 'U', 'Y', '2');
      bits = 16;
    } else if (videoDecompressor.begin(0, 32)) {
      bits = 32;
    } else if (videoDecompressor.begin(0, 24)) {
      bits = 24;
    } else {
      videoDecompressor.close();
      return false;
    }
    useVideoDecompressor = true;
  }
  pixelFormat = pixelFormatOf(compression, bits);
  if (pixelFormat == 0) {
    videoDecompressor.close();
    useVideoDecompressor = false;
    return false;
  }
  return true;
}

// Returns the nearest non-empty chunk at or before frame, or else the first one after it, so empty
// chunks repeat a neighbouring picture. Example: sizes 0, 0, 300 with frame 1 give 2.
int32_t AviFileInput::pictureChunk(int32_t frame, int32_t count) const {
  for (int32_t n = frame; n >= 0; --n)
    if (videoIndex[static_cast<size_t>(n)].size != 0) return n;
  for (int32_t n = frame + 1; n < count; ++n)
    if (videoIndex[static_cast<size_t>(n)].size != 0) return n;
  return -1;
}

// Returns the last non-empty key frame at or before chunk, or -1 when there is none.
int32_t AviFileInput::keyFrameBefore(int32_t chunk) const {
  for (int32_t n = chunk; n >= 0; --n) {
    const VideoEntry& entry = videoIndex[static_cast<size_t>(n)];
    if (entry.size != 0 && !entry.notKeyFrame) return n;
  }
  return -1;
}

// Clamps the frame to the frames both the header and the index cover and picks the chunk holding
// its picture. It then fills one image, either from the decoder or straight from the file. The
// shared bitmap transfer buffer stays locked for the whole read, since both paths use it.
std::shared_ptr<Media::ImageBuffer> AviFileInput::readVideo(int32_t frame) {
  if (!videoFile.isOpen()) return {};
  const int32_t count = std::min<int32_t>(frameCount, static_cast<int32_t>(videoIndex.size()));
  if (count <= 0) return {};
  // Frame 500 of 300 frames reads frame 299; negative frames read frame 0.
  const int32_t target = std::clamp(frame, 0, count - 1);
  const int32_t chunk = pictureChunk(target, count);
  if (chunk < 0) throw System::Exception::fromFormat(kVideoPlace, "no video frame data.", L"frame = %d", target);

  Cache::BitmapTransferBuffer& buffer = Cache::inputBitmapBuffer();
  std::lock_guard<std::mutex> lock(buffer.mutex);
  auto image = Media::ImageBuffer::create(pixelFormat, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (useVideoDecompressor) {
    // Until a picture came, the codec's state belongs to no frame.
    lastDecodedFrame = -256;
    decodePicture(chunk, count, buffer.data);
    // This is set only once decodePicture returns, so a throw leaves -256 behind.
    lastDecodedFrame = target;
    image->copyFromBitmap(videoDecompressor.outputFormat, videoDecompressor.outputBuffer.data);
    return image;
  }
  // Every uncompressed chunk is a whole picture. One shorter than its frame leaves the rest of the frame black in
  // the frame's format, never another frame's.
  const VideoEntry& entry = videoIndex[static_cast<size_t>(chunk)];
  // The buffer takes the larger of the chunk and the full picture, so a longer chunk is read whole
  // and a shorter one is padded.
  const uint32_t wanted = std::max(entry.size, outputHeader.biSizeImage);
  buffer.data.allocMemory(wanted);
  if (wanted > entry.size) Media::fillBlack(outputHeader, buffer.data.as<uint8_t>(), wanted);
  videoFile.seek(static_cast<int64_t>(entry.position));
  videoFile.readBlock(buffer.data.data, entry.size);
  if (topDown) {
    // stride is the padded row length, since biSizeImage is the height times it.
    const uint32_t stride = outputHeader.biSizeImage / static_cast<uint32_t>(height);
    uint8_t* rows = buffer.data.as<uint8_t>();
    // Swaps rows in pairs from the outside in; the middle row of an odd height stays put.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(rows + size_t(top) * stride, rows + size_t(top + 1) * stride, rows + size_t(bottom) * stride);
  }
  image->copyFromBitmap(outputHeader, buffer.data.data);
  return image;
}

// Drives the codec until the picture numbered chunkPictures_[chunk] is shown. It reuses the
// current run when the run already stands there or can read on to it, and otherwise restarts at
// the chosen key frame. The chunk number passed to send comes back as the tag of each picture, and
// receivePictures numbers the pictures by it.
void AviFileInput::decodePicture(int32_t chunk, int32_t count, System::AlignedBuffer& data) {
  DecodeRun& run = run_;
  const int32_t wanted = chunkPictures_[static_cast<size_t>(chunk)];
  // For the same picture as the last call, the codec's kept picture is still the right one.
  if (run.valid && run.shownPicture == wanted) return;

  // Decoding starts at the key frame before the picture. Pictures that a reordering codec codes after a key frame
  // and shows before it (an open group of pictures) need the frames before the key frame: for those, and while
  // their number is not known, decoding starts one key frame earlier, and the pictures are counted from the
  // first one coded at or after the key frame.
  int32_t key = keyFrameBefore(chunk);
  // With no key frame before the chunk, decoding starts at the first picture chunk.
  if (key < 0) key = firstPictureChunk_;
  const int32_t earlier = key > firstPictureChunk_ ? keyFrameBefore(key - 1) : -1;
  const int16_t leading = leadingPictures_[static_cast<size_t>(key)];
  // Decoding starts at the key frame itself when no earlier key frame exists, or when a codec that
  // has shown pictures does not reorder, or when the key frame's lead is known and the wanted
  // picture is not among its leading ones. Example: with chunkPictures_ 120 at the key and a lead
  // of 2, picture 122 starts at key and picture 121 starts earlier.
  const bool direct = earlier < 0 || (pictureSeen_ && !videoDecompressor.reorders()) ||
                      (leading >= 0 && wanted >= chunkPictures_[static_cast<size_t>(key)] + leading);
  const int32_t start = direct ? key : earlier;
  // Reading on is cheaper than a new start while the codec is past where that start would be.
  const bool resume = run.valid && !run.ended && wanted >= run.nextPicture && run.nextChunk > start;
  // valid stays cleared until this call finishes, so a throw leaves the run unusable and the next
  // call restarts.
  run.valid = false;
  if (!resume) {
    videoDecompressor.restart();
    run = DecodeRun{};
    run.start = start;
    run.nextChunk = start;
    run.anchorChunk = key;
    // With a known lead, the anchor is the key frame's own picture, numbered past its leading
    // pictures. Otherwise numbering starts at the first picture from the key frame on.
    run.anchorExact = direct && leading > 0;
    run.anchorPicture = chunkPictures_[static_cast<size_t>(key)] + (run.anchorExact ? leading : 0);
  }

  while (!receivePictures(wanted)) {
    if (run.nextChunk < count) {
      const int32_t n = run.nextChunk++;
      const VideoEntry& entry = videoIndex[static_cast<size_t>(n)];
      // Empty chunks are never sent; they own no picture number.
      if (entry.size == 0) continue;
      data.allocMemory(entry.size);
      videoFile.seek(static_cast<int64_t>(entry.position));
      videoFile.readBlock(data.data, entry.size);
      if (!videoDecompressor.send(data.data, static_cast<int32_t>(entry.size), entry.notKeyFrame != 0, n))
        throw System::Exception::fromFormat(kVideoPlace, "failed to decode video frame.", L"frame = %d", n);
      ++decodedFrames;
    } else if (!run.ended) {
      // After the last chunk the codec is told the data ended, so it hands out the pictures it
      // still holds.
      videoDecompressor.endOfData();
      run.ended = true;
    } else {
      break;  // the data holds fewer pictures: the last one stands for the rest
    }
  }
  // When no picture came out at all, this is an error rather than an empty image.
  if (run.shownPicture < 0)
    throw System::Exception::fromFormat(kVideoPlace, "failed to decode video frame.", L"frame = %d", chunk);
  run.valid = true;
}

// Takes pictures from the codec until the wanted one is kept, and returns false when the codec
// needs more data; a refused output throws. Pictures before the anchor are dropped, and the rest
// are numbered in output order from the anchor's number.
bool AviFileInput::receivePictures(int32_t wanted) {
  DecodeRun& run = run_;
  int64_t tag = 0;
  while (run.shownPicture != wanted) {
    const Media::VideoDecompressor::Output output = videoDecompressor.receive(tag);
    if (output == Media::VideoDecompressor::Output::kNone) return false;
    if (output == Media::VideoDecompressor::Output::kRefused)
      throw System::Exception::fromFormat(kVideoPlace, "failed to decode video frame.", L"frame = %d",
                                          run.nextChunk - 1);
    pictureSeen_ = true;
    // The tag is the chunk number given to send, clamped into int range.
    const int32_t chunk = static_cast<int32_t>(std::clamp<int64_t>(tag, 0, int64_t{INT32_MAX}));
    if (run.nextPicture < 0) {
      // Pictures before the anchor are left out: some were decoded without the frames they refer to.
      if (run.anchorExact ? chunk != run.anchorChunk : chunk < run.anchorChunk) continue;
      run.nextPicture = run.anchorPicture;
    }
    const int32_t picture = run.nextPicture++;
    // A key frame passed on the way: decoded with the frames before it, it tells how many pictures it leads by.
    if (chunk > run.start && static_cast<size_t>(chunk) < videoIndex.size() &&
        !videoIndex[static_cast<size_t>(chunk)].notKeyFrame) {
      const int32_t lead = std::clamp(picture - chunkPictures_[static_cast<size_t>(chunk)], 0, int32_t{INT16_MAX});
      leadingPictures_[static_cast<size_t>(chunk)] = static_cast<int16_t>(lead);
    }
    // keepPicture holds this picture as the codec's output; readVideo copies it once the run ends.
    if (!videoDecompressor.keepPicture())
      throw System::Exception::fromFormat(kVideoPlace, "failed to decode video frame.", L"frame = %d", chunk);
    run.shownPicture = picture;
  }
  return true;
}

// Returns one second of audio per block: channels x bytes per sample x sample rate, e.g. 2 x 2 x
// 48,000 = 192,000 bytes. With a decoder, a block right after the previous one continues where
// that one stopped; any other block seeks through the index by stored bytes.
std::shared_ptr<Media::AudioBlockBuffer> AviFileInput::readAudio(int32_t block) {
  if (!audioFile.isOpen()) return {};
  Cache::RawAudioBlockTransferBuffer& buffer = Cache::inputRawAudioBuffer();
  std::lock_guard<std::mutex> lock(buffer.mutex);
  Media::RawAudioBlockBuffer& raw = buffer.raw;
  const uint32_t s = static_cast<uint32_t>(samplesPerSecond);
  raw.format = outputTag;
  raw.samples = samplesPerSecond;
  raw.bits = outputBits;
  raw.channels = channels;
  const uint64_t bytes = uint64_t(static_cast<uint32_t>(channels)) * static_cast<uint32_t>(outputBits / 8) * s;
  if (bytes > UINT32_MAX)
    throw System::Exception::fromErrorCode("Plugin::AviFileInput::readAudio", System::Exception::kErrorOutOfMemory);
  const uint32_t needed = static_cast<uint32_t>(bytes);
  raw.data.allocMemory(needed);
  raw.clear();
  uint8_t* out = raw.data.as<uint8_t>();
  uint32_t filled = 0;

  auto handOut = [&] {
    Media::AudioDecompressor& d = audioDecompressor;
    const uint32_t take = std::min(d.pending, needed - filled);
    std::memcpy(out + filled, d.header.destination + (d.header.destinationLengthUsed - d.pending), take);
    d.pending -= take;
    filled += take;
  };

  // On a sequential codec read, what the codec decoded past the previous block is handed out
  // first.
  if (useAudioDecompressor && block == lastAudioBlock + 1) {
    handOut();
  } else {
    const uint64_t perSecond = headerScale != 0 ? uint64_t{headerRate / headerScale} * storedBlockSize : 0;
    // Example: 24 stored blocks a second of 1024 bytes make block 3 start at stored byte 73,728.
    const uint64_t offset = perSecond * static_cast<uint64_t>(std::max(block, 0));
    // The last chunk that starts at or before the offset (the first one when none does).
    auto after = std::upper_bound(audioIndex.begin(), audioIndex.end(), offset,
                                  [](uint64_t value, const AudioEntry& entry) { return value < entry.storedBefore; });
    currentChunk = after == audioIndex.begin() ? 0 : static_cast<size_t>(after - audioIndex.begin() - 1);
    // This is the byte offset within that chunk; an offset before the first chunk starts at 0.
    chunkOffset = audioIndex.empty() || offset < audioIndex[currentChunk].storedBefore
                      ? 0
                      : offset - audioIndex[currentChunk].storedBefore;
    if (useAudioDecompressor) audioDecompressor.resetSource();
  }
  lastAudioBlock = block;

  while (filled < needed && currentChunk < audioIndex.size()) {
    const AudioEntry& entry = audioIndex[currentChunk];
    if (chunkOffset >= entry.size) {
      ++currentChunk;
      chunkOffset = 0;
      continue;
    }
    const uint32_t available = static_cast<uint32_t>(entry.size - chunkOffset);
    audioFile.seek(static_cast<int64_t>(entry.position + chunkOffset));
    if (!useAudioDecompressor) {
      const uint32_t count = std::min(available, needed - filled);
      audioFile.readBlock(out + filled, count);
      filled += count;
      chunkOffset += count;
    } else {
      // With a decoder, whole chunks are decoded at once, and what does not fit this block stays
      // pending for the next sequential one.
      chunkData_.allocMemory(available);
      audioFile.readBlock(chunkData_.data, available);
      ++currentChunk;
      chunkOffset = 0;
      try {
        audioDecompressor.insertSourceData(chunkData_.data, available);
        audioDecompressor.decode();
      } catch (...) {
        lastAudioBlock = -256;  // the decoder's stream is no longer where a sequential read would continue
        throw;
      }
      handOut();
    }
  }
  return makeAudioBlock(raw);
}

}  // namespace Plugin

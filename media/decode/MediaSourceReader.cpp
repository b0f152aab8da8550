#include "media/decode/MediaSourceReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/decode/PictureMatrix.h"
#include "platform/av/AvError.h"
#include "system/AlignedBuffer.h"
#include "system/Exception.h"
#include "system/Text.h"

namespace Media {
namespace {

using Reader = Platform::AvSourceReader;
using Subtype = Reader::Subtype;

constexpr int64_t kSecond = 10000000;
// How far ahead of the sound the reader holds a request is still served by decoding on (100 ns).
constexpr int64_t kSoundDecodedOn = 5 * kSecond;
constexpr int32_t kFormatYuy2 = 107;
constexpr int32_t kFormatBgrx = 88;

bool failed(int32_t hr) { return hr < 0; }

// frame x 10^7 x scale / rate, rounded to the nearest, halves away from zero.
int64_t frameTime(int32_t frame, uint32_t rate, uint32_t scale) {
  if (rate == 0) return 0;
  __int128 n = static_cast<__int128>(frame) * kSecond * scale;
  __int128 d = rate;
  __int128 q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
  return static_cast<int64_t>(q);
}

// The index of the sample at a time, rate x time / 10^7 rounded to the nearest (halves away from zero): a sample's
// time stamp is its exact time rounded to 100 ns, often down (44.1 kHz, or every third 1024-sample frame at
// 48 kHz), and must give back its own index. Time stamps come from the file: the product is taken in 128 bits
// and kept within +-2^62, so that the sample arithmetic after it cannot overflow.
int64_t sampleAt(int32_t rate, int64_t time) {
  const __int128 n = static_cast<__int128>(rate) * time;
  const __int128 index = n >= 0 ? (2 * n + kSecond) / (2 * kSecond) : -((-2 * n + kSecond) / (2 * kSecond));
  return static_cast<int64_t>(std::clamp<__int128>(index, -(int64_t{1} << 62), int64_t{1} << 62));
}

// A count of a duration: value x numerator / denominator, taken in 128 bits (a duration a header claims times a
// rate overflows 64) and truncated; 0 without a denominator, at most the largest 64-bit count.
int64_t countOf(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator <= 0 || value <= 0 || numerator <= 0) return 0;
  const __int128 count = static_cast<__int128>(value) * numerator / denominator;
  return static_cast<int64_t>(std::min<__int128>(count, INT64_MAX));
}

}  // namespace

MediaSourceReader::MediaSourceReader() = default;
MediaSourceReader::~MediaSourceReader() = default;

bool MediaSourceReader::open(const std::wstring& filePath) {
  cachedSample.reset();
  cachedCount = 0;
  source.reset();
  hasVideo = hasAudio = false;
  auto reader = std::make_unique<Reader>();
  try {
    int32_t hr = reader->open(System::wideToUtf8(filePath), false);
    if (failed(hr))
      throw System::Exception::fromHResult("MFCreateSourceReaderFromURL", "Media::MediaSourceReader::open", hr);
  } catch (const std::exception&) {
    return false;
  }
  duration = reader->duration();
  source = std::move(reader);
  path = filePath;
  hasVideo = source->setStreamSelection(kFirstVideoStream, true) == Platform::kHResultOk;
  hasAudio = source->setStreamSelection(kFirstAudioStream, true) == Platform::kHResultOk;
  return true;
}

void MediaSourceReader::select(int32_t id, const char* place) {
  int32_t hr = source->setStreamSelection(Reader::kAllStreams, false);
  if (failed(hr)) throw System::Exception::fromHResult("source->SetStreamSelection", place, hr);
  hr = source->setStreamSelection(id, true);
  if (failed(hr)) throw System::Exception::fromHResult("source->SetStreamSelection", place, hr);
}

bool MediaSourceReader::selectVideoStream() {
  if (!source) return false;
  stream = kFirstVideoStream;
  try {
    setVideoDecode();
    getVideoInfo();
    select(stream, "Media::MediaSourceReader::selectVideoStream");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool MediaSourceReader::selectAudioStream() {
  if (!source) return false;
  stream = kFirstAudioStream;
  try {
    setAudioDecode();
    getAudioInfo();
    select(stream, "Media::MediaSourceReader::selectAudioStream");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void MediaSourceReader::setVideoDecode() {
  if (source->setCurrentMediaType(stream, Subtype::kRgb32) == Platform::kHResultOk) return;
  if (source->setCurrentMediaType(stream, Subtype::kYuy2) == Platform::kHResultOk) return;
  enableVideoProcessing();
  if (source->setCurrentMediaType(stream, Subtype::kRgb32) == Platform::kHResultOk) return;
  throw System::Exception::fromMessage("Media::MediaSourceReader::setVideoDecode", "can not video decode.");
}

void MediaSourceReader::enableVideoProcessing() {
  source.reset();
  auto reader = std::make_unique<Reader>();
  int32_t hr = reader->open(System::wideToUtf8(path), true);
  if (failed(hr))
    throw System::Exception::fromHResult("MFCreateSourceReaderFromURL",
                                         "Media::MediaSourceReader::enableVideoProcessing", hr);
  source = std::move(reader);
}

void MediaSourceReader::setAudioDecode() {
  if (source->setCurrentMediaType(stream, Subtype::kFloat) == Platform::kHResultOk) return;
  if (source->setCurrentMediaType(stream, Subtype::kPcm) == Platform::kHResultOk) return;
  throw System::Exception::fromMessage("Media::MediaSourceReader::setAudioDecode", "can not audio decode.");
}

void MediaSourceReader::getVideoInfo() {
  Reader::MediaType type;
  int32_t hr = source->getCurrentMediaType(stream, type);
  if (failed(hr))
    throw System::Exception::fromHResult("source->GetCurrentMediaType", "Media::MediaSourceReader::getVideoInfo", hr);
  if (type.subtype == Subtype::kYuy2) {
    video.format = kFormatYuy2;
    video.bytesPerPixel = 2;
  } else if (type.subtype == Subtype::kRgb32) {
    video.format = kFormatBgrx;
    video.bytesPerPixel = 4;
  } else {
    throw System::Exception::fromMessage("Media::MediaSourceReader::getVideoInfo", "invalid video stream subtype");
  }
  video.width = type.width;
  video.height = type.height;
  video.rate = type.frameRateNumerator;
  video.scale = type.frameRateDenominator;
  video.stride =
      type.defaultStride ? static_cast<uint32_t>(std::abs(type.defaultStride)) : video.bytesPerPixel * video.width;
  length = countOf(duration, video.rate, static_cast<int64_t>(video.scale) * kSecond);
}

void MediaSourceReader::getAudioInfo() {
  Reader::MediaType type;
  int32_t hr = source->getCurrentMediaType(stream, type);
  if (failed(hr))
    throw System::Exception::fromHResult("source->GetCurrentMediaType", "Media::MediaSourceReader::getAudioInfo", hr);
  if (type.subtype == Subtype::kFloat)
    audio.format = 3;
  else if (type.subtype == Subtype::kPcm)
    audio.format = 1;
  else
    throw System::Exception::fromMessage("Media::MediaSourceReader::getAudioInfo", "invalid audio stream subtype");
  audio.channels = static_cast<int32_t>(type.channels);
  audio.rate = static_cast<int32_t>(type.samplesPerSecond);
  audio.bits = static_cast<int32_t>(type.bitsPerSample);
  audio.blockAlign = audio.bits * audio.channels / 8;
  audio.channelMask = type.channelMask;
  // Once the sound decodes, its own end counts (the source knows it to the sample).
  duration = source->duration();
  length = countOf(duration, audio.rate, kSecond);
}

bool MediaSourceReader::mustSeek(int64_t& target) {
  target = std::clamp<int64_t>(target, 0, duration);
  int64_t previous = lastRequest;
  lastRequest = target;
  bool cached = stream == kFirstAudioStream ? cachedCount != 0 : cachedSample != nullptr;
  // The cached sound may lie past the target though the target is not earlier: the same second read again.
  bool soundPassed = stream == kFirstAudioStream && cached && sampleAt(audio.rate, target) < cachedStart;
  if (!cached || target < previous || soundPassed || cachedTime > target + kSecond) {
    onlyFarAhead_ = false;
    return true;
  }
  // Sound far ahead of what the reader holds: a move there costs the same however far, decoding on to it grows
  // with the distance (an hour into a recording, seconds).
  onlyFarAhead_ = stream == kFirstAudioStream && !farMovesRefused_ &&
                  sampleAt(audio.rate, target) - (cachedStart + cachedCount) > sampleAt(audio.rate, kSoundDecodedOn);
  return onlyFarAhead_;
}

void MediaSourceReader::seekVideoPosition(int64_t target) {
  cachedSample.reset();
  int32_t hr = source->setCurrentPosition(target);
  if (failed(hr))
    throw System::Exception::fromHResult("source->SetCurrentPosition", "Media::MediaSourceReader::seekVideoPosition",
                                         hr);
}

void MediaSourceReader::seekAudioPosition(int64_t target) {
  cachedSample.reset();
  cachedCount = 0;
  int32_t hr = source->setCurrentPosition(target);
  // A move only to reach far sound sooner is no must, but a demuxer that refuses it may have read elsewhere in the
  // file looking for the time, and its reads would not go on where they stood: the file opens again and the reads
  // decode on from its start. No such move is tried again.
  if (failed(hr) && onlyFarAhead_) {
    farMovesRefused_ = true;
    MediaSourceReader again;
    if (again.open(path) && again.selectAudioStream()) {
      source = std::move(again.source);
      return;
    }
  }
  if (failed(hr))
    throw System::Exception::fromHResult("source->SetCurrentPosition", "Media::MediaSourceReader::seekAudioPosition",
                                         hr);
}

void MediaSourceReader::getVideoSample(int64_t target, int32_t frame) {
  // The moment is compared in the stream's own clock where the picture knows its end: 100 ns units round the
  // request and the picture's start alike and can put a picture that starts just after the moment on it.
  const bool exact = frame >= 0;
  // Pictures that end by the moment need not be decoded at all where that cannot change the one on it.
  source->aimVideoAt(exact ? frame : -1, video.rate, video.scale);
  while (!cachedSample ||
         (exact ? cachedSample->endsBy(frame, video.rate, video.scale) : cachedTime + cachedDuration <= target)) {
    uint32_t flags = 0;
    std::shared_ptr<Reader::Sample> sample;
    int32_t hr = source->readSample(stream, flags, sample);
    if (failed(hr))
      throw System::Exception::fromHResult("source->ReadSample", "Media::MediaSourceReader::getVideoSample", hr);
    if (flags & (Reader::kFlagError | Reader::kFlagEndOfStream)) break;
    if (flags & Reader::kFlagCurrentMediaTypeChanged) getVideoInfo();
    if (!sample) break;
    cachedDuration = sample->duration();
    cachedTime = sample->time();
    cachedSample = std::move(sample);
  }
}

void MediaSourceReader::getAudioSample(int64_t position) {
  while (cachedCount == 0 || position >= cachedStart + cachedCount) {
    uint32_t flags = 0;
    std::shared_ptr<Reader::Sample> sample;
    int32_t hr = source->readSample(stream, flags, sample);
    if (failed(hr))
      throw System::Exception::fromHResult("source->ReadSample", "Media::MediaSourceReader::getAudioSample", hr);
    if ((flags & (Reader::kFlagError | Reader::kFlagEndOfStream)) || !sample) {
      cachedCount = 0;
      cachedSample.reset();
      return;
    }
    if (flags & Reader::kFlagCurrentMediaTypeChanged) getAudioInfo();
    // A sample that starts where the one before it ended counts on from it, so consecutive seconds join without
    // gaps (the 100 ns times are rounded); any other (the first after a seek, or one the source placed by its stored
    // time after a hole in the sound or over sound already given) starts at its own time's sample.
    const bool followsOn = cachedCount != 0 && sample->time() == cachedTime + cachedDuration;
    cachedStart = followsOn ? cachedStart + cachedCount : sampleAt(audio.rate, sample->time());
    cachedCount = audio.blockAlign > 0 ? static_cast<int64_t>(sample->totalLength()) / audio.blockAlign : 0;
    cachedTime = sample->time();
    cachedDuration = sample->duration();
    cachedSample = std::move(sample);
  }
}

// The read-ahead makes a planar picture per frame and the drawing lets one go per frame: a fresh block would
// cost its first-touch page faults every time (a third of a 1080p frame's CPU time went to them), so blocks come
// back here when their picture goes, up to kKept of them, while pictures are being read (from a planar read to a
// release). They hold no reference to the reader, which may go first.
struct MediaSourceReader::PlaneBlocks {
  static constexpr size_t kKept = 6;
  mutable std::mutex mutex;
  std::vector<System::AlignedBuffer> blocks;
  bool keeping = true;

  void giveBack(System::AlignedBuffer&& block) {
    std::lock_guard<std::mutex> lock(mutex);
    if (keeping && blocks.size() < kKept) blocks.push_back(std::move(block));
  }
  // A block given back into target (its contents are overwritten), if any.
  void take(System::AlignedBuffer& target) {
    std::lock_guard<std::mutex> lock(mutex);
    keeping = true;
    if (blocks.empty()) return;
    target = std::move(blocks.back());
    blocks.pop_back();
  }
  void release() {
    std::vector<System::AlignedBuffer> gone;
    std::lock_guard<std::mutex> lock(mutex);
    gone.swap(blocks);
    keeping = false;
  }
  uint64_t bytes() const {
    std::lock_guard<std::mutex> lock(mutex);
    uint64_t total = 0;
    for (const System::AlignedBuffer& block : blocks) total += block.capacity;
    return total;
  }
};

void MediaSourceReader::releaseVideoMemory() {
  if (source) source->releaseVideoDecoder();
  if (planeBlocks_) planeBlocks_->release();
}

uint64_t MediaSourceReader::keptPlaneBytes() const { return planeBlocks_ ? planeBlocks_->bytes() : 0; }

std::shared_ptr<ImageBuffer> MediaSourceReader::readVideo(int32_t frame, bool planes) {
  int64_t target = frameTime(frame, video.rate, video.scale);
  const int64_t moment = target;
  if (mustSeek(target)) seekVideoPosition(target);
  // A request past the end (clamped to the duration) takes the last picture, compared in 100 ns.
  getVideoSample(target, target == moment ? frame : -1);
  if (!cachedSample) return nullptr;
  Reader::Sample::Planes source;
  if (planes && cachedSample->planes420(source) && source.width == static_cast<int>(video.width) &&
      source.height == static_cast<int>(video.height)) {
    if (!planeBlocks_) planeBlocks_ = std::make_shared<PlaneBlocks>();
    std::shared_ptr<PlaneBlocks> blocks = planeBlocks_;
    std::shared_ptr<ImageBuffer> image(new ImageBuffer(), [blocks](ImageBuffer* gone) {
      blocks->giveBack(std::move(gone->pixels));
      delete gone;
    });
    blocks->take(image->pixels);
    image->format = ImageBuffer::kPlanar420;
    image->allocate(video.width, video.height, 0);  // in the block taken when it is large enough
    image->fullRange = source.fullRange;
    for (int i = 0; i < 3; ++i) {
      const size_t bytes = std::min<size_t>(image->planePitch(i), static_cast<size_t>(source.pitch[i]));
      for (uint32_t r = 0; r < image->planeRows(i); ++r) {
        std::memcpy(image->plane(i) + size_t(r) * image->planePitch(i), source.data[i] + size_t(r) * source.pitch[i],
                    bytes);
      }
    }
    return image;
  }
  auto image = std::make_shared<ImageBuffer>();
  image->format = video.format;
  image->allocate(video.width, video.height, video.stride);
  size_t bytes = std::min<size_t>(size_t{video.height} * video.stride, cachedSample->totalLength());
  cachedSample->setYuvMatrix(pictureMatrix(video.height));
  if (!cachedSample->copyTo(static_cast<uint8_t*>(image->pixels.data), bytes))
    throw System::Exception::fromHResult("sample->ConvertToContiguousBuffer", "Media::MediaSourceReader::readVideo",
                                         System::Exception::kFail);
  return image;
}

std::shared_ptr<AudioBlockBuffer> MediaSourceReader::readAudio(int32_t second) {
  RawAudioBlockBuffer raw;
  readAudioSecond(second, raw);
  return AudioBlockBuffer::create(raw);
}

uint32_t MediaSourceReader::readAudioSecond(int32_t second, RawAudioBlockBuffer& raw) {
  int64_t target = static_cast<int64_t>(second) * kSecond;
  if (mustSeek(target)) seekAudioPosition(target);

  const uint32_t channelMask = audio.channelMask;
  raw.format = audio.format;
  raw.bits = audio.bits;
  raw.channels = audio.channels;
  const int64_t samples = audio.rate;
  raw.samples = audio.rate;
  const int32_t frameBytes = audio.blockAlign;
  // The rate and frame size come from the file: a second that a block cannot hold is refused, not cut short.
  const int64_t bytes = samples * frameBytes;
  if (bytes < 0 || bytes > int64_t{UINT32_MAX})
    throw System::Exception::fromErrorCode("Media::MediaSourceReader::readAudio",
                                           System::Exception::kErrorOutOfMemory);
  raw.data.allocMemory(static_cast<uint32_t>(bytes));
  raw.clear();

  int64_t position = static_cast<int64_t>(audio.rate) * second;
  int64_t filled = 0;
  auto* out = static_cast<uint8_t*>(raw.data.data);
  while (filled < samples) {
    getAudioSample(position);
    if (cachedCount == 0) break;
    // A stream that changed its layout (a channel count, say) goes on in the next block; its frames would not fit
    // this one.
    if (audio.blockAlign != frameBytes || audio.channelMask != channelMask) break;
    if (cachedStart > position) {
      // The stream holds nothing here: silence up to where its samples begin.
      int64_t gap = std::min(cachedStart - position, samples - filled);
      filled += gap;
      position += gap;
      continue;
    }
    const uint8_t* data = cachedSample->data();
    if (!data)
      throw System::Exception::fromHResult("sample->ConvertToContiguousBuffer", "Media::MediaSourceReader::readAudio",
                                           System::Exception::kFail);
    int64_t offset = position - cachedStart;
    if (offset >= cachedCount) break;
    int64_t count = std::min(samples - filled, cachedCount - offset);
    std::memcpy(out + filled * frameBytes, data + offset * frameBytes, static_cast<size_t>(count * frameBytes));
    filled += count;
    position += count;
  }
  return channelMask;
}

}  // namespace Media

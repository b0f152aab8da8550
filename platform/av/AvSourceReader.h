#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/YuvMatrix.h"

namespace Platform {

// A media file read with FFmpeg the way a source reader delivers it: the file's first video stream and first
// audio stream, each decoded into an output type that the caller picks, one sample (a picture, or a run of
// audio frames) per read, and a position that the caller can set. Times are in units of 100 ns counted from the
// start of the presentation. Results are HRESULTs (AvError.h). One thread uses a reader at a time.
class AvSourceReader {
 public:
  static constexpr int kFirstVideoStream = -4;
  static constexpr int kFirstAudioStream = -3;
  static constexpr int kAllStreams = -2;

  enum class Subtype {
    kNone,
    kRgb32,  // B, G, R, 255 per pixel
    kYuy2,   // Y0, U, Y1, V per pixel pair, studio range
    kFloat,  // interleaved 32-bit float
    kPcm,    // interleaved signed 16-bit
  };

  struct MediaType {
    Subtype subtype = Subtype::kNone;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRateNumerator = 0;
    uint32_t frameRateDenominator = 0;
    int32_t defaultStride = 0;  // bytes per row, top row first
    uint32_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bitsPerSample = 0;
    // Sound: the WAVE speaker places of the channels, one bit each, in channel order; 0 when the layout has none.
    uint32_t channelMask = 0;
  };

  // Flags of readSample.
  static constexpr uint32_t kFlagError = 0x1;
  static constexpr uint32_t kFlagEndOfStream = 0x2;
  static constexpr uint32_t kFlagCurrentMediaTypeChanged = 0x20;

  // One decoded sample. A picture is converted to the output type when its bytes are first asked for, so that
  // pictures decoded only to reach a later one cost no conversion.
  class Sample {
   public:
    virtual ~Sample() = default;
    int64_t time() const { return time_; }
    int64_t duration() const { return duration_; }
    // Whether the sample ends at or before the moment frame x scale / rate seconds from the presentation's start
    // (a frame request at that rate). A picture judges it in its stream's own clock, exactly: the moment is the
    // tick a muxer stores for it (the nearest), so a picture that starts even a fraction of a tick after the
    // moment is not yet shown, and one stored at the moment's rounded tick is. Sound and pictures without a
    // stored end compare the 100 ns times.
    virtual bool endsBy(int64_t frame, uint32_t rate, uint32_t scale) const;
    // Byte count of the converted data.
    virtual size_t totalLength() const = 0;
    // The converted data, contiguous; null when the conversion failed.
    virtual const uint8_t* data() = 0;
    // Writes the converted data (at most size bytes) straight into out; false when the conversion failed.
    virtual bool copyTo(uint8_t* out, size_t size) = 0;
    // The matrix by which a picture of YUV samples becomes RGB32 when its bytes are next asked for (BT.601 until
    // set); YUY2 keeps the samples as they are.
    void setYuvMatrix(YuvMatrix matrix) { matrix_ = matrix; }

    // The decoder's own planes of an 8-bit 4:2:0 picture (luma, Cb, Cr), valid while the sample lives, and
    // whether its samples use the full range; false for any other picture (or sound).
    struct Planes {
      const uint8_t* data[3] = {nullptr, nullptr, nullptr};
      int pitch[3] = {0, 0, 0};
      int width = 0;
      int height = 0;
      bool fullRange = false;
    };
    virtual bool planes420(Planes& out) const {
      (void)out;
      return false;
    }

   protected:
    int64_t time_ = 0;
    int64_t duration_ = 0;
    YuvMatrix matrix_ = YuvMatrix::kBt601;
  };

  // A sample of sound of those bytes, in the output type already, for readers made of others (AvSoundChain).
  static std::shared_ptr<Sample> soundSample(std::vector<uint8_t> bytes, int64_t time, int64_t duration);

  AvSourceReader();
  ~AvSourceReader();
  AvSourceReader(const AvSourceReader&) = delete;
  AvSourceReader& operator=(const AvSourceReader&) = delete;

  // Opens the file (UTF-8 path; only ever a local file, never a URL or another FFmpeg protocol, also not from
  // inside the file). With videoProcessing the reader converts any picture to RGB32; without it, it
  // offers only the output types that the decoder's own picture format maps to without a colour conversion
  // (RGB32 for RGB pictures, YUY2 for 8-bit YUV pictures). MPEG program and transport streams, which hold no index,
  // are read through once (their packets, not decoded; AvPacketIndex.h), so that positions land on a known key frame
  // and time stamps that jump (files joined end to end) follow on as one timeline; the index is kept for the session.
  // A file whose container stores no length (Matroska or WebM written to a pipe or cut off, MPEG sound or ADTS
  // without a frame count) is read through once likewise, for where its packets end and for its demuxer's index
  // (AvDemuxerIndex.h), kept for the session. An Ogg file of sound streams one after another (a chain) is one sound,
  // its streams in order (AvSoundChain.h). A Vorbis sound in Ogg that fits in one page, which the demuxer cannot time,
  // is timed by its packets' lengths from its first, as the codec's reference decoder plays it.
  int32_t open(const std::string& path, bool videoProcessing);
  // Opens the bytes [begin, end) of the file as a file of their own. Given the duration already learned of them
  // (100 ns, its sound's own end), the reader takes it and does not look for the sound's end again.
  int32_t openRange(const std::string& path, int64_t begin, int64_t end, bool videoProcessing,
                    int64_t duration = -1);
  // Whether the linked FFmpeg has the container reader (demuxer) of that short name ("matroska", "mov", ...).
  static bool hasContainer(const char* name);
  void close();
  bool isOpen() const;

  // The presentation's duration (100 ns units), 0 .. 2^62. A sound's length that its headers claim is bounded by
  // what the file's bytes can hold at the lowest bit rate of its codec. Once the sound's output type is set, the
  // sound's own end counts, to the sample, as its decoder ends it (what an encoder padded it with left out): a
  // file of sound alone lasts exactly as long, a movie at least as long.
  int64_t duration() const;
  bool hasStream(int stream) const;
  // kAllStreams selects or deselects both. Only selected streams are decoded.
  int32_t setStreamSelection(int stream, bool selected);
  // kInvalidMediaType when the stream cannot be delivered in that subtype.
  int32_t setCurrentMediaType(int stream, Subtype subtype);
  int32_t getCurrentMediaType(int stream, MediaType& type) const;
  // Moves every selected stream to the key frame at or before the time (sound: a second or the codec's pre-roll
  // earlier, so that the samples at the time decode as from the start); the next samples start there. For
  // video "at or before" is when the key frame is shown, which with B-frames is later than when it is decoded.
  int32_t setCurrentPosition(int64_t time);
  // The next sample of the stream. At the end of the stream (or after a read error) the flags say so and no
  // sample is returned; a damaged packet is skipped as players skip it. A picture lasts until the next picture
  // starts (it is decoded one picture ahead); the last one lasts its packet's duration, or one frame at the
  // average rate. An AVI picture lasts its own slot at most: an empty slot after it shows the next picture.
  // Sound starts at the time of its sample as the tool counts them decoding from the start, which leaves out what
  // an encoder put before the sound (its delay, priming, pre-skip): the presentation's first sample is index 0. A
  // sample that follows on starts exactly where the one before it ended, also where the stored times wobble a few
  // milliseconds around the count; where they move more than 10 ms away from it (a hole in the sound, or times that
  // overlap), and at the first sample of another recording in a file without an index, the sample starts at its
  // stored time instead. The first sound after a positioning is placed by the stored times of the first frames
  // decoded (their median distance from the count), within the wobble of where reading on from the start puts it.
  int32_t readSample(int stream, uint32_t& flags, std::shared_ptr<Sample>& sample);

  // A video decoder gets a thread per core up to kMaxVideoThreads. Frame threads each hold pictures of their
  // own in the decoder's pool (a 1080p picture is 3 MB, and every movie kept open keeps its decoder): past four
  // the pictures cost memory and the decoding, already far faster than the drawing, gains nothing.
  static constexpr unsigned kMaxVideoThreads = 4;
  static unsigned videoThreads();
  // The threads the opened video decoder runs; 0 while none is open.
  int videoDecoderThreads() const;
  // Gives back the video decoder with every picture it holds (its frame threads', its pool's, the picture decoded
  // ahead) when a run of reads has ended. The reader stays where it stood: the next read opens a decoder again,
  // moves back to the key frame before the picture it would have returned and decodes on to it, so the reads
  // after it give the same pictures as without the release. Nothing while no picture can be resumed exactly (a
  // read error is pending) or while the reader also decodes the sound, which the move back would move too.
  void releaseVideoDecoder();

  // The reads that follow are for the picture on screen at frame x scale / rate seconds (as Sample::endsBy judges
  // it), until the next aim or position: pictures that end by that moment may be left out, neither decoded nor
  // returned, where that cannot change a picture shown from the moment on. Such are the pictures that no other
  // picture is decoded from (H.264) and start before another one at or before the moment, and everything before a
  // picture at or before the moment where decoding can start afresh (an H.264 IDR picture, an HEVC random access
  // point, any picture of an intra-only codec): the reader then goes on from there as after a seek, without
  // moving in the file (a reader of pictures alone). A negative frame aims at nothing: every picture is read.
  void aimVideoAt(int64_t frame, uint32_t rate, uint32_t scale);

  // The pictures this reader's video decoder has given, and those of every reader in the process: the decoding
  // work done, for tests and measurements.
  uint64_t decodedPictures() const;
  static uint64_t allDecodedPictures();

 private:
  // Opens the file, or with window the part of it set up by openRange, and its streams.
  int32_t openInput(const std::string& path, bool window, bool videoProcessing);
  // Opens the released video decoder again and moves to where the release left the reader.
  int32_t resumeVideo();
  // Decodes the sound's last second or two to learn where it ends, and goes back to the start. Where the sound goes
  // on a few seconds past the length given, its packets are read on to their end first.
  void findSoundEnd();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// A WAVE file of 32-bit float samples (interleaved when there are two channels).
void writeFloatWav(const std::string& path, int32_t rate, int32_t channels, const std::vector<float>& samples);
// A WAVE file of 16-bit samples.
void writePcm16Wav(const std::string& path, int32_t rate, int32_t channels, const std::vector<int16_t>& samples);

// A PNG that declares width x height RGB pixels and holds an empty compressed stream: a header that reads, and
// pixels that do not.
std::string pngHeaderOnly(uint32_t width, uint32_t height);

// Copies the tests' native input plug-in (kv_test_input_plugin.kvi2, built beside the test programs) into
// %Plugin% under the name given; false when it is not there.
bool installTestInputPlugin(const std::wstring& name = L"test.kvi2");

// The tool's own decode of a file's pictures as raw frames of the pixel format ("bgra", "yuyv422", ...), or of
// its sound as interleaved 32-bit floats: what the readers' results are compared with. The pictures come as the
// file stores them, or with atFrameRate one per frame at the stream's rate (the picture the tool shows at that
// frame's time, repeated or left out as its constant-rate output does). The sound goes through the audio filter
// given, if any ("aresample=async=1" places it by its stored times, with silence in its holes); it is the stream
// the tool picks, or the one a stream specifier names ("0:2").
std::vector<std::string> toolFrames(const std::string& path, const std::string& pixelFormat, int width, int height,
                                    int bytesPerPixel, bool atFrameRate = false);
std::vector<float> toolSamples(const std::string& path, int channels = 2, const std::string& filter = "",
                               const std::string& stream = "");
// The tool's filter that places sound by its stored times to the sample, from the start of its timeline: sound that
// lies more than 10 ms off the count (a hole, times that overlap) goes where its times put it, the hole filled with
// silence and what lies over sound already given left out; a wobble of a few milliseconds counts on.
extern const char* const kSoundByStoredTimes;
// The tool's decode of a movie's sound as it plays the movie: reading its pictures too (in a stream without an index
// it judges jumps of the time stamps on both streams and moves both by one correction), the sound placed by those
// times (kSoundByStoredTimes).
std::vector<float> toolSamplesOfMovie(const std::string& path, int channels = 2);
// The tool's pictures of such a movie at the frame rate given, frame n being the picture on screen at n / rate
// seconds after the first picture on the tool's timeline (the last that starts at or before it).
std::vector<std::string> toolFramesOfMovie(const std::string& path, const std::string& pixelFormat, int width,
                                           int height, int bytesPerPixel, const std::string& rate);

// The codec's reference decoder's decode of an Ogg Vorbis file (oggdec, of the vorbis tools; libvorbisfile) as
// interleaved floats of its 16-bit samples (a step is 1 / 32768): what the tool's decode is compared with where it
// is known wrong (a stream whose sound fits in one page). Empty where it fails.
std::vector<float> referenceVorbisSamples(const std::string& path);

// The pages of an Ogg file's bytes, each as its header's lengths take it (from the first byte, as far as they go).
std::vector<std::string> oggPages(const std::string& bytes);
// An Ogg page of one packet (under 65,025 bytes) with its CRC.
std::string oggPage(uint32_t serial, uint8_t flags, int64_t granule, uint32_t sequence, const std::string& packet);
// The page with its CRC set anew (after a change to it).
std::string oggSealed(std::string page);

// The orders in which a user reads a movie of the given number of frames, each a named list of frame numbers:
// in order, forward by 7 (a drag), backwards, a fixed random order, the first and the last frame alone, in order
// where kReleaseDecoders stands (the end of a run gave the decoders back there), and in order with each frame read
// twice in a row (a cache that let it go asks for it again).
constexpr int kReleaseDecoders = -1;
struct ReadOrder {
  std::string name;
  std::vector<int> frames;
};
std::vector<ReadOrder> readOrders(int frameCount);
// Reads in one order: read(n) for each frame of it, release() where it gives the decoders back.
void readInOrder(const ReadOrder& order, const std::function<void()>& release, const std::function<void(int)>& read);

}  // namespace kvtest

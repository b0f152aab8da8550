/*
 * Builds test media by hand and runs the external tools whose decodes the readers are compared
 * with. WAVE, PNG and Ogg bytes are assembled field by field. The tool calls go through rawFrames
 * and floatSamples, which add the raw output, run the tool in a temporary directory and slice what
 * it wrote. readOrders lists frame orders that readInOrder replays, calling release at each
 * kReleaseDecoders marker.
 */
#include "support/MediaFixtures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace kvtest {
namespace {

// Least significant byte first, as WAVE and Ogg headers store their fields.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

// Most significant byte first, as PNG stores lengths, sizes and CRCs.
std::string bigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A PNG chunk with its length and CRC.
std::string pngChunk(const std::string& type, const std::string& data) {
  // The length counts the data only; the CRC covers type and data, is computed a bit at a time
  // with the reflected CRC-32 polynomial PNG uses, and is stored inverted.
  std::string body = type + data;
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : body) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return bigEndian(uint32_t(data.size())) + body + bigEndian(~crc);
}

void writeWav(const std::string& path, uint16_t tag, int32_t rate, int32_t channels, int32_t bits, const void* data,
              size_t bytes) {
  std::string out = "RIFF";
  // The RIFF size counts what follows this field: the 36 remaining header bytes plus the samples.
  put32(out, static_cast<uint32_t>(36 + bytes));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, tag);
  put16(out, static_cast<uint16_t>(channels));
  put32(out, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per sample frame: 48000 Hz with 2 channels of 32 bits gives
  // 384000 and 8.
  put32(out, static_cast<uint32_t>(rate * channels * bits / 8));
  put16(out, static_cast<uint16_t>(channels * bits / 8));
  put16(out, static_cast<uint16_t>(bits));
  out += "data";
  put32(out, static_cast<uint32_t>(bytes));
  out.append(static_cast<const char*>(data), bytes);
  writeFile(path, out);
}

// The tool's output of the arguments as raw pictures of so many bytes; empty when it fails.
std::vector<std::string> rawFrames(std::vector<std::string> args, int width, int height, int bytesPerPixel) {
  TempDir dir;
  const std::string raw = dir.file("frames.raw");
  // The raw format and path go last so they apply to this output and not to any earlier one in the
  // arguments.
  args.insert(args.end(), {"-f", "rawvideo", raw});
  if (!ffmpeg(args)) return {};
  const std::string bytes = readFile(raw);
  const size_t frame = static_cast<size_t>(width) * height * bytesPerPixel;
  std::vector<std::string> frames;
  // A 64 x 36 frame at 4 bytes is 9216 bytes; a tail shorter than that is dropped, and a zero size
  // gives no frames instead of looping forever.
  for (size_t at = 0; frame != 0 && at + frame <= bytes.size(); at += frame) frames.push_back(bytes.substr(at, frame));
  return frames;
}

// The tool's output of the arguments as interleaved 32-bit floats; empty when it fails.
std::vector<float> floatSamples(std::vector<std::string> args) {
  TempDir dir;
  const std::string raw = dir.file("samples.f32");
  args.insert(args.end(), {"-f", "f32le", raw});
  if (!ffmpeg(args)) return {};
  const std::string bytes = readFile(raw);
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  return samples;
}

}  // namespace

void writeFloatWav(const std::string& path, int32_t rate, int32_t channels, const std::vector<float>& samples) {
  // Tag 3 marks IEEE float samples; the 1 below marks integer PCM.
  writeWav(path, 3, rate, channels, 32, samples.data(), samples.size() * 4);
}

void writePcm16Wav(const std::string& path, int32_t rate, int32_t channels, const std::vector<int16_t>& samples) {
  writeWav(path, 1, rate, channels, 16, samples.data(), samples.size() * 2);
}

bool installTestInputPlugin(const std::wstring& name) {
  const std::string source = binDir() + "/kv_test_input_plugin.kvi2";
  // False when the built plug-in is absent or the copy fails; a file already of that name is
  // overwritten.
  if (!std::filesystem::exists(source)) return false;
  const std::string target = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%/" + name));
  std::error_code error;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

std::vector<std::string> toolFrames(const std::string& path, const std::string& pixelFormat, int width, int height,
                                    int bytesPerPixel, bool atFrameRate) {
  // cfr makes the tool repeat or drop pictures to one per frame interval; passthrough keeps each
  // stored picture once.
  return rawFrames({"-i", path, "-an", "-fps_mode", atFrameRate ? "cfr" : "passthrough", "-pix_fmt", pixelFormat},
                   width, height, bytesPerPixel);
}

std::vector<std::string> toolFramesOfMovie(const std::string& path, const std::string& pixelFormat, int width,
                                           int height, int bytesPerPixel, const std::string& rate) {
  // The sound goes to a null output so the tool reads both streams; the pictures are shifted to
  // start at zero and sampled at the rate, rounding up.
  return rawFrames({"-i", path, "-map", "0:a:0", "-f", "null", "-", "-map", "0:v:0", "-vf",
                    "setpts=PTS-STARTPTS,fps=" + rate + ":round=up", "-fps_mode", "passthrough", "-pix_fmt",
                    pixelFormat},
                   width, height, bytesPerPixel);
}

std::vector<float> toolSamples(const std::string& path, int channels, const std::string& filter,
                               const std::string& stream) {
  std::vector<std::string> args = {"-i", path, "-vn", "-ac", std::to_string(channels)};
  if (!stream.empty()) args.insert(args.end(), {"-map", stream});
  if (!filter.empty()) args.insert(args.end(), {"-af", filter});
  return floatSamples(args);
}

const char* const kSoundByStoredTimes = "aresample=async=1:min_hard_comp=0.01:first_pts=0";

std::vector<float> toolSamplesOfMovie(const std::string& path, int channels) {
  // The reverse of toolFramesOfMovie: pictures go to the null output, sound to the samples.
  return floatSamples({"-i", path, "-map", "0:v:0", "-f", "null", "-", "-map", "0:a:0", "-ac", std::to_string(channels),
                       "-af", kSoundByStoredTimes});
}

std::vector<float> referenceVorbisSamples(const std::string& path) {
  std::string bytes;
  const std::vector<std::string> command = {"oggdec", "--quiet", "--raw", "--bits", "16", "--endianness", "0",
                                            "--sign", "1", "--output", "-", path};
  if (!runTool(command, {}, &bytes)) return {};
  std::vector<float> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<uint8_t>(bytes[2 * i]);
    const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
    // Little-endian signed 16-bit: bytes 0x00 then 0x80 give -32768, so -1.0; an odd last byte is
    // dropped.
    samples[i] = static_cast<float>(static_cast<int16_t>(low | high << 8)) / 32768.0f;
  }
  return samples;
}

std::vector<std::string> oggPages(const std::string& bytes) {
  std::vector<std::string> pages;
  // Stops where fewer than 27 header bytes remain or no page signature starts.
  for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
    const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
    size_t length = 27 + segments;
    // Byte 26 counts the lacing values; the page is the header, those values and the sum of them.
    // substr clips a length past the end, so a cut page comes out short.
    for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
      length += static_cast<uint8_t>(bytes[at + 27 + i]);
    pages.push_back(bytes.substr(at, length));
    at += length;
  }
  return pages;
}

std::string oggPage(uint32_t serial, uint8_t flags, int64_t granule, uint32_t sequence, const std::string& packet) {
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(flags);
  put32(page, static_cast<uint32_t>(granule));
  put32(page, static_cast<uint32_t>(static_cast<uint64_t>(granule) >> 32));
  put32(page, serial);
  put32(page, sequence);
  put32(page, 0);  // the CRC, below
  // A 300-byte packet takes lacing values 255 and 45; a 510-byte packet takes 255, 255 and a
  // closing 0. The segment count must fit one byte, hence the size limit.
  const size_t full = packet.size() / 255;
  page += static_cast<char>(full + 1);
  page.append(full, '\xff');
  page += static_cast<char>(packet.size() % 255);
  page += packet;
  return oggSealed(page);
}

std::string oggSealed(std::string page) {
  // The CRC is taken over the page with its own field zero, so the field is cleared first; it is
  // stored low byte first.
  for (int i = 0; i < 4; ++i) page[22 + i] = 0;
  uint32_t crc = 0;
  for (unsigned char b : page) {
    crc ^= static_cast<uint32_t>(b) << 24;
    // The unreflected CRC-32 Ogg uses, starting at zero and not inverted.
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
  return page;
}

std::vector<ReadOrder> readOrders(int frameCount) {
  std::vector<ReadOrder> orders;
  std::vector<int> all;
  for (int i = 0; i < frameCount; ++i) all.push_back(i);
  orders.push_back({"in order", all});
  ReadOrder drag{"forward by 7", {}};
  for (int i = 0; i < frameCount; i += 7) drag.frames.push_back(i);
  // For 20 frames this gives 0, 7, 14, then 19, so the drag ends on the last frame.
  if (frameCount > 0 && drag.frames.back() != frameCount - 1) drag.frames.push_back(frameCount - 1);
  orders.push_back(drag);
  orders.push_back({"backwards", std::vector<int>(all.rbegin(), all.rend())});
  ReadOrder random{"random", all};
  // The fixed seed gives the same order on every run.
  std::shuffle(random.frames.begin(), random.frames.end(), std::mt19937(20261216));
  orders.push_back(random);
  if (frameCount > 0) orders.push_back({"first and last", {0, frameCount - 1, 0}});
  if (frameCount > 0) orders.push_back({"last alone", {frameCount - 1}});
  ReadOrder released{"after a release", {}};
  for (int i = 0; i < frameCount; ++i) {
    // For 9 frames the markers stand before frames 3 and 6; with one frame both thirds are 0 and
    // only one marker is added.
    if (i == frameCount / 3 || i == 2 * frameCount / 3) released.frames.push_back(kReleaseDecoders);
    released.frames.push_back(i);
  }
  orders.push_back(released);
  ReadOrder twice{"each twice", {}};
  for (int i = 0; i < frameCount; ++i) twice.frames.insert(twice.frames.end(), {i, i});
  orders.push_back(twice);
  return orders;
}

void readInOrder(const ReadOrder& order, const std::function<void()>& release, const std::function<void(int)>& read) {
  for (int n : order.frames) {
    if (n == kReleaseDecoders)
      release();
    else
      read(n);
  }
}

std::string pngHeaderOnly(uint32_t width, uint32_t height) {
  // Width and height big-endian, then the header's fixed fields; every chunk gets its length and
  // CRC from pngChunk.
  std::string ihdr = bigEndian(width) + bigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
         pngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", "");
}

}  // namespace kvtest

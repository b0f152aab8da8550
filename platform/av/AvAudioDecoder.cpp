/*
 * Decodes compressed audio, described by a WAVE format header, into interleaved 16-bit PCM with
 * FFmpeg. enumerate lists the decoders for each format tag. open reads the header and builds the
 * codec context, plus a parser where FFmpeg has one; convert then turns the caller's input into
 * PCM. State holds the codec, parser and resampler, and two buffers: pcm for one decoded packet,
 * and overflow for what the caller had no room for. The next convert returns overflow before
 * taking more input, and reset drops all buffered data.
 */
#include "platform/av/AvAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "platform/av/AvLog.h"

namespace Platform {
namespace {

// Little-endian readers for the header's fields.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The full header ends in a field that gives the extra-data size. open needs only the first 16
// bytes and treats a shorter header as having no extra data.
constexpr size_t kWaveFormatSize = 18;

}  // namespace

struct AvAudioDecoder::State {
  AVCodecContext* codec = nullptr;
  AVCodecParserContext* parser = nullptr;
  int codecId = AV_CODEC_ID_NONE;
  int blockAlign = 0;
  int channels = 0;
  int sampleRate = 0;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwrContext* swr = nullptr;
  // swrFormat, swrRate and swrLayout record the input the resampler was built for, so it is
  // rebuilt only when the frames change.
  int swrFormat = -1;
  int swrRate = 0;
  AVChannelLayout swrLayout{};
  std::vector<uint8_t> pcm;       // one packet's PCM
  std::vector<uint8_t> overflow;  // PCM decoded from taken input that did not fit the caller's room
  // The most PCM any one packet has produced so far; convert decodes another packet only while
  // this much room is left, which keeps overflow rare.
  uint32_t largestPacketPcm = 0;

  ~State() {
    av_parser_close(parser);
    avcodec_free_context(&codec);
    av_packet_free(&packet);
    av_frame_free(&frame);
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
  }

  void restartParser() {
    // A new parser drops whatever partial frame the old one held.
    if (!parser) return;
    av_parser_close(parser);
    parser = av_parser_init(codecId);
  }

  // Appends the PCM of the decoder's pending frames to pcm.
  int drainFrames() {
    for (;;) {
      int result = avcodec_receive_frame(codec, frame);
      // Running out of frames ends the drain successfully; a damaged frame is skipped.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result == AVERROR_INVALIDDATA) continue;
      if (result < 0) return result;
      // Output is S16 at the stream's rate with the default layout for its channel count; any
      // change in the input rebuilds the resampler.
      if (!swr || swrFormat != frame->format || swrRate != frame->sample_rate ||
          av_channel_layout_compare(&swrLayout, &frame->ch_layout) != 0) {
        swr_free(&swr);
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels);
        result = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, sampleRate, &frame->ch_layout,
                                     static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        if (result >= 0) result = swr_init(swr);
        if (result < 0) {
          swr_free(&swr);
          av_frame_unref(frame);
          return result;
        }
        swrFormat = frame->format;
        swrRate = frame->sample_rate;
        av_channel_layout_uninit(&swrLayout);
        av_channel_layout_copy(&swrLayout, &frame->ch_layout);
      }
      // Room is sized by the resampler's estimate. For example, 1152 stereo samples reserve up to
      // 1152*2*2 = 4608 bytes, trimmed below to what was actually converted.
      int capacity = swr_get_out_samples(swr, frame->nb_samples);
      size_t start = pcm.size();
      pcm.resize(start + static_cast<size_t>(std::max(capacity, 0)) * channels * 2);
      uint8_t* out[1] = {pcm.data() + start};
      int converted =
          swr_convert(swr, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame);
      if (converted < 0) {
        pcm.resize(start);
        return converted;
      }
      pcm.resize(start + static_cast<size_t>(converted) * channels * 2);
    }
  }

  // Decodes one block or frame; its PCM is left in pcm. Damaged input decodes to nothing.
  int decodePacket(const uint8_t* data, int size) {
    pcm.clear();
    // Copying into a new packet gives the input the padding that FFmpeg decoders may read past its
    // end.
    if (av_new_packet(packet, size) < 0) return AVERROR(ENOMEM);
    std::memcpy(packet->data, data, static_cast<size_t>(size));
    int result = avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    // Input rejected as damaged still drains any frames already pending.
    if (result < 0 && result != AVERROR_INVALIDDATA) return result;
    return drainFrames();
  }

  // Moves pcm into the caller's room, the rest into overflow.
  void deliver(uint8_t* destination, uint32_t destinationLength, uint32_t& destinationUsed) {
    largestPacketPcm = std::max(largestPacketPcm, static_cast<uint32_t>(pcm.size()));
    // For example, with room 4096, 3000 bytes used and 4608 bytes of pcm, 1096 bytes are copied
    // and 3512 go to overflow.
    size_t fits = std::min<size_t>(pcm.size(), destinationLength - destinationUsed);
    std::memcpy(destination + destinationUsed, pcm.data(), fits);
    destinationUsed += static_cast<uint32_t>(fits);
    overflow.insert(overflow.end(), pcm.begin() + static_cast<std::ptrdiff_t>(fits), pcm.end());
  }
};

std::vector<AvAudioDecoder::Codec> AvAudioDecoder::enumerate() {
  const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
  std::vector<Codec> codecs;
  // Every 16-bit tag is tried except 1 and 3. Decoders for one tag are numbered from 1 in FFmpeg's
  // iteration order.
  for (uint32_t tag = 0; tag <= 0xFFFF; ++tag) {
    if (tag == 1 || tag == 3) continue;
    AVCodecID id = av_codec_get_id(tables, tag);
    if (id == AV_CODEC_ID_NONE) continue;
    uint32_t priority = 1;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
      if (codec->id != id || codec->type != AVMEDIA_TYPE_AUDIO || !av_codec_is_decoder(codec)) continue;
      codecs.push_back(Codec{static_cast<uint16_t>(tag), priority++, codec, codec->name});
    }
  }
  return codecs;
}

AvAudioDecoder::AvAudioDecoder() { routeAvLog(); }
AvAudioDecoder::~AvAudioDecoder() = default;

bool AvAudioDecoder::open(const void* codecId, const uint8_t* waveFormat, size_t size, int channels, int sampleRate) {
  // Closing first means a failed open leaves the decoder closed.
  close();
  if (!codecId || !waveFormat || size < kWaveFormatSize - 2) return false;
  uint16_t tag = read16(waveFormat);
  int fileChannels = read16(waveFormat + 2);
  int fileRate = static_cast<int>(read32(waveFormat + 4));
  uint32_t bytesPerSecond = read32(waveFormat + 8);
  int blockAlign = read16(waveFormat + 12);
  int bits = read16(waveFormat + 14);
  // The extra size is capped by what the header actually holds; for example, size 20 with a stated
  // 22 gives 2 bytes.
  size_t extra = size >= kWaveFormatSize ? std::min<size_t>(read16(waveFormat + 16), size - kWaveFormatSize) : 0;
  // The header must agree with the stream's channel count and rate.
  if (fileChannels != channels || fileRate != sampleRate || channels <= 0 || sampleRate <= 0) return false;

  // codecId is an AVCodec pointer, as enumerate hands them out.
  const auto* decoder = static_cast<const AVCodec*>(codecId);
  auto state = std::make_unique<State>();
  state->codecId = decoder->id;
  state->blockAlign = blockAlign;
  state->channels = channels;
  state->sampleRate = sampleRate;
  state->parser = av_parser_init(decoder->id);
  // Without frame headers to find them by, blocks are told apart by the block size alone.
  if (!state->parser && blockAlign <= 1) return false;
  state->codec = avcodec_alloc_context3(decoder);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  // An early return frees the partial State through its destructor; state_ is set only after
  // avcodec_open2 succeeds.
  if (!state->codec || !state->packet || !state->frame) return false;
  AVCodecContext* c = state->codec;
  av_channel_layout_default(&c->ch_layout, channels);
  c->sample_rate = sampleRate;
  c->block_align = blockAlign;
  c->bits_per_coded_sample = bits;
  c->bit_rate = int64_t{bytesPerSecond} * 8;
  c->codec_tag = tag;
  if (extra) {
    // The extra data gets zeroed padding after it, which FFmpeg expects.
    c->extradata = static_cast<uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c->extradata) return false;
    std::memcpy(c->extradata, waveFormat + kWaveFormatSize, extra);
    c->extradata_size = static_cast<int>(extra);
  }
  if (avcodec_open2(c, decoder, nullptr) < 0) return false;
  state_ = std::move(state);
  return true;
}

void AvAudioDecoder::close() { state_.reset(); }

bool AvAudioDecoder::isOpen() const { return state_ != nullptr; }

void AvAudioDecoder::reset() {
  if (!state_) return;
  avcodec_flush_buffers(state_->codec);
  state_->overflow.clear();
  state_->restartParser();
  // Freeing the resampler drops its buffered samples; drainFrames builds a new one on the next
  // frame.
  swr_free(&state_->swr);
}

int AvAudioDecoder::convert(const uint8_t* source, uint32_t sourceLength, uint32_t& sourceUsed, uint8_t* destination,
                            uint32_t destinationLength, uint32_t& destinationUsed) {
  sourceUsed = 0;
  destinationUsed = 0;
  if (!state_) return kNotPossible;
  State& s = *state_;

  // Leftover PCM from the last call goes out first; if it still does not all fit, no input is
  // taken.
  if (!s.overflow.empty()) {
    size_t fits = std::min<size_t>(s.overflow.size(), destinationLength);
    std::memcpy(destination, s.overflow.data(), fits);
    s.overflow.erase(s.overflow.begin(), s.overflow.begin() + static_cast<std::ptrdiff_t>(fits));
    destinationUsed = static_cast<uint32_t>(fits);
    if (!s.overflow.empty()) return kOk;
  }
  auto roomLeft = [&] { return destinationLength - destinationUsed; };
  auto failed = [](int result) { return result == AVERROR(ENOMEM) ? kNoMemory : kError; };

  if (!s.parser) {
    uint32_t block = static_cast<uint32_t>(s.blockAlign);
    // Without a parser, each block is one packet. For example, block 2048 and 5000 bytes give two
    // blocks, sourceUsed 4096, and 904 bytes left for next time. When nothing has been written
    // yet, the first packet is always tried.
    while (sourceLength - sourceUsed >= block && (destinationUsed == 0 || roomLeft() >= s.largestPacketPcm)) {
      int result = s.decodePacket(source + sourceUsed, static_cast<int>(block));
      if (result < 0) return failed(result);
      sourceUsed += block;
      s.deliver(destination, destinationLength, destinationUsed);
      if (!s.overflow.empty()) break;
    }
    return kOk;
  }

  // Frames are found by their headers; what follows the last whole frame stays with the caller, so the parser
  // starts afresh at a frame boundary next time.
  uint32_t consumed = 0;
  while (consumed < sourceLength && (destinationUsed == 0 || roomLeft() >= s.largestPacketPcm) && s.overflow.empty()) {
    uint8_t* frame = nullptr;
    int frameSize = 0;
    int taken = av_parser_parse2(s.parser, s.codec, &frame, &frameSize, source + consumed,
                                 static_cast<int>(sourceLength - consumed), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (taken < 0) break;
    consumed += static_cast<uint32_t>(taken);
    if (frameSize > 0) {
      int result = s.decodePacket(frame, frameSize);
      if (result < 0) {
        // On failure the parser is restarted so its partial frame is not reused.
        s.restartParser();
        return failed(result);
      }
      // sourceUsed advances only once a whole frame is decoded, so bytes the parser buffered
      // without completing a frame are handed back.
      sourceUsed = consumed;
      s.deliver(destination, destinationLength, destinationUsed);
    } else if (taken == 0) {
      break;
    }
  }
  s.restartParser();
  return kOk;
}

}  // namespace Platform

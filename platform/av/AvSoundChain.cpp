#include "platform/av/AvSoundChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/av/AvError.h"
#include "platform/av/AvFileStore.h"
#include "platform/av/AvOggPages.h"
#include "platform/av/AvRounding.h"

namespace Platform {

// What is learned of a chain: every link, with the format and length of its sound.
struct SoundChainFacts {
  struct Link {
    int64_t begin = 0;
    int64_t end = 0;
    int rate = 0;  // 0: the link has no sound
    int channels = 0;
    uint32_t mask = 0;
    int64_t samples = 0;    // its length at its own rate
    int64_t start = 0;      // where it starts in the chain, at the first link's rate
    int64_t converted = 0;  // its length there
  };
  std::vector<Link> links;  // none: the file is no chain

  size_t bytes() const { return sizeof(SoundChainFacts) + links.capacity() * sizeof(Link); }
};

namespace {

using Reader = AvSourceReader;
constexpr int64_t kSecond = 10000000;

// The file's descriptor, closed when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether the page begins a stream of sound: its first packet is the identification header of Vorbis, Opus, FLAC
// (its Ogg mapping, or the older one) or Speex.
bool beginsSound(const OggPage& page) {
  return page.bodyBegins("\x01vorbis", 7) || page.bodyBegins("OpusHead", 8) || page.bodyBegins("\x7f" "FLAC", 5) ||
         page.bodyBegins("fLaC", 4) || page.bodyBegins("Speex   ", 8);
}

// Whether the page begins a Skeleton stream, which some web tools write beside the sound: it tells the other
// streams' times and carries no sound itself.
bool beginsSkeleton(const OggPage& page) { return page.bodyBegins("fishead\0", 8); }

// The channel layout of a sound type: its speaker places where it has them, else the usual one of its count.
AVChannelLayout layoutOf(int channels, uint32_t mask) {
  AVChannelLayout layout{};
  if (mask == 0 || static_cast<int>(__builtin_popcount(mask)) != channels ||
      av_channel_layout_from_mask(&layout, mask) < 0)
    av_channel_layout_default(&layout, channels);
  return layout;
}

// A converter from one rate and layout to another, of interleaved samples of the subtype's format.
SwrContext* newConverter(int inRate, int inChannels, uint32_t inMask, int outRate, int outChannels, uint32_t outMask,
                         Reader::Subtype subtype) {
  const AVSampleFormat format = subtype == Reader::Subtype::kFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
  AVChannelLayout in = layoutOf(inChannels, inMask);
  AVChannelLayout out = layoutOf(outChannels, outMask);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &out, format, outRate, &in, format, inRate, 0, nullptr) < 0 || swr_init(swr) < 0)
    swr_free(&swr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  return swr;
}

// The samples a converter from one rate to another gives for so many silent ones, to its end.
int64_t convertSilence(int64_t samples, int inRate, int outRate) {
  SwrContext* swr = newConverter(inRate, 1, 0, outRate, 1, 0, Reader::Subtype::kFloat);
  if (!swr) return av_rescale(samples, outRate, inRate);
  constexpr int kChunk = 4096;
  const std::vector<float> silence(kChunk);
  const int most = swr_get_out_samples(swr, kChunk) + kChunk;
  std::vector<float> made(static_cast<size_t>(std::max(most, 1)));
  int64_t total = 0;
  for (int64_t done = 0;;) {
    const int count = static_cast<int>(std::min<int64_t>(kChunk, samples - done));
    const auto* in = reinterpret_cast<const uint8_t*>(silence.data());
    auto* out = reinterpret_cast<uint8_t*>(made.data());
    const int got = count > 0 ? swr_convert(swr, &out, most, &in, count) : swr_convert(swr, &out, most, nullptr, 0);
    if (got < 0) break;
    total += got;
    done += std::max(count, 0);
    if (count <= 0 && got == 0) break;
  }
  swr_free(&swr);
  return total;
}

// The samples the chain's converter gives for a stream of so many at another rate, to its end. It works in periods,
// in / gcd samples making out / gcd, so that what it gives for a long stream follows from a short one of the same
// remainder: only its start and its end differ from the periods.
int64_t convertedLength(int64_t samples, int inRate, int outRate) {
  const int64_t common = std::gcd(inRate, outRate);
  const int64_t period = inRate / common;
  const int64_t made = outRate / common;
  const int64_t settled = (8192 + period - 1) / period + 1;  // periods past the converter's start
  const int64_t periods = samples / period - 2 * settled;
  if (periods <= 0) return convertSilence(samples, inRate, outRate);
  return convertSilence(samples - periods * period, inRate, outRate) + periods * made;
}

std::shared_ptr<const SoundChainFacts> learn(const std::string& path) {
  auto facts = std::make_shared<SoundChainFacts>();
  const std::vector<OggLink> links = findOggSoundLinks(path);
  if (links.size() < 2) return facts;
  for (const OggLink& found : links) {
    SoundChainFacts::Link link;
    link.begin = found.begin;
    link.end = found.end;
    Reader reader;
    Reader::MediaType type;
    if (reader.openRange(path, found.begin, found.end, false) == kHResultOk) {
      // A later link of pictures gives its sound alone; a first one makes no chain of sound.
      if (reader.hasStream(Reader::kFirstVideoStream)) {
        if (facts->links.empty()) return std::make_shared<SoundChainFacts>();
        reader.setStreamSelection(Reader::kFirstVideoStream, false);
      }
      if (reader.hasStream(Reader::kFirstAudioStream) &&
          reader.setCurrentMediaType(Reader::kFirstAudioStream, Reader::Subtype::kFloat) == kHResultOk &&
          reader.getCurrentMediaType(Reader::kFirstAudioStream, type) == kHResultOk && type.samplesPerSecond > 0 &&
          type.channels > 0) {
        link.rate = static_cast<int>(type.samplesPerSecond);
        link.channels = static_cast<int>(type.channels);
        link.mask = type.channelMask;
        // The duration is rounded up to the 100 ns unit: its count of samples is the sound's.
        link.samples = static_cast<int64_t>(static_cast<__int128>(reader.duration()) * link.rate / kSecond);
      }
    }
    if (facts->links.empty() && link.rate == 0) return std::make_shared<SoundChainFacts>();
    facts->links.push_back(link);
  }
  const SoundChainFacts::Link& head = facts->links.front();
  int64_t start = 0;
  for (SoundChainFacts::Link& link : facts->links) {
    link.start = start;
    if (link.rate > 0)
      link.converted = link.rate == head.rate ? link.samples : convertedLength(link.samples, link.rate, head.rate);
    start += link.converted;
  }
  return facts;
}

FileStore<SoundChainFacts>& store() {
  // Left to the process's end: readers may close after static teardown.
  static FileStore<SoundChainFacts>* const instance = new FileStore<SoundChainFacts>(size_t{16} << 20);
  return *instance;
}

// Whether the file is a regular one that begins with an Ogg page.
bool beginsAsOgg(const std::string& path) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info{};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  uint8_t magic[4] = {};
  return ::pread(file.fd, magic, 4, 0) == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

}  // namespace

std::vector<OggLink> findOggSoundLinks(const std::string& path) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info{};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  OggPageReader pages(file.fd, 0, info.st_size);
  std::vector<OggLink> links;
  bool beginning = false;  // the page before began a stream
  bool sound = false;      // the first link holds a stream of sound
  OggPage page;
  for (int64_t at = 0; at >= 0 && at + OggPage::kHeader <= pages.size();) {
    if (!pages.pageAt(at, page)) {
      if (links.empty()) return {};  // no Ogg from the first byte
      // No whole page here: a page cut short (a recording broken off, the next one written after it), a damaged
      // stretch. On from the next whole page, looked for from just after this place: what a page's length claims
      // is not trusted, and a capture pattern inside a page's bytes is no page unless its CRC holds.
      at = pages.nextPage(at + 1);
      beginning = false;
      continue;
    }
    const bool begins = page.flags() & OggPage::kBeginsStream;
    if (links.empty() && !begins) return {};
    // The first link tells what its streams are: sound, and perhaps a Skeleton beside it, else it is no chain of
    // sound (a movie).
    if (begins && (links.empty() || (links.size() == 1 && beginning))) {
      if (beginsSound(page))
        sound = true;
      else if (!beginsSkeleton(page))
        return {};
    }
    if (begins && !beginning) links.push_back({at, pages.size()});
    beginning = begins;
    at += page.bytes;
  }
  if (!sound) return {};
  for (size_t k = 0; k + 1 < links.size(); ++k) links[k].end = links[k + 1].begin;
  return links;
}

struct AvSoundChain::Converter {
  SwrContext* swr = nullptr;
  size_t link = 0;
  int64_t nextIn = -1;  // the link's sample it takes next, at its own rate
  int64_t nextOut = 0;  // the chain's sample it gives next
  Reader::MediaType in;

  ~Converter() { swr_free(&swr); }
};

std::unique_ptr<AvSoundChain> AvSoundChain::open(const std::string& path) {
  if (!beginsAsOgg(path)) return nullptr;
  std::shared_ptr<const SoundChainFacts> facts = store().get(path, [&path] { return learn(path); });
  if (!facts || facts->links.size() < 2) return nullptr;
  return std::unique_ptr<AvSoundChain>(new AvSoundChain(path, std::move(facts)));
}

AvSoundChain::AvSoundChain(std::string path, std::shared_ptr<const SoundChainFacts> facts)
    : path_(std::move(path)), facts_(std::move(facts)) {}

AvSoundChain::~AvSoundChain() = default;

int64_t AvSoundChain::duration() const {
  const SoundChainFacts::Link& last = facts_->links.back();
  return static_cast<int64_t>(soundDuration(facts_->links.front().rate, last.start + last.converted));
}

void AvSoundChain::select(bool selected) { selected_ = selected; }

int32_t AvSoundChain::setCurrentMediaType(Reader::Subtype subtype) {
  if (subtype != Reader::Subtype::kFloat && subtype != Reader::Subtype::kPcm) return kInvalidMediaType;
  if (subtype == subtype_) return kHResultOk;
  subtype_ = subtype;
  // The links open again in the new type, where the reads stood.
  open_.clear();
  return setCurrentPosition(position_);
}

int32_t AvSoundChain::getCurrentMediaType(Reader::MediaType& type) const {
  if (subtype_ == Reader::Subtype::kNone) return kInvalidMediaType;
  const SoundChainFacts::Link& head = facts_->links.front();
  type = Reader::MediaType{};
  type.subtype = subtype_;
  type.channels = static_cast<uint32_t>(head.channels);
  type.channelMask = head.mask;
  type.samplesPerSecond = static_cast<uint32_t>(head.rate);
  type.bitsPerSample = subtype_ == Reader::Subtype::kFloat ? 32 : 16;
  return kHResultOk;
}

int32_t AvSoundChain::setCurrentPosition(int64_t time) {
  const std::vector<SoundChainFacts::Link>& links = facts_->links;
  const int rate = links.front().rate;
  position_ = time;
  const int64_t index = std::max<int64_t>(sampleIndex(rate, time), 0);
  current_ = 0;
  for (size_t k = 0; k < links.size(); ++k) {
    if (links[k].converted > 0 && links[k].start <= index) current_ = k;
  }
  pending_ = std::max<int64_t>(time - sampleTime(rate, links[current_].start), 0);
  converter_.reset();
  return kHResultOk;
}

AvSourceReader* AvSoundChain::linkReader(size_t link) {
  constexpr size_t kMostOpen = 3;
  const auto used = std::find_if(open_.begin(), open_.end(), [link](const auto& o) { return o.first == link; });
  if (used != open_.end()) {
    std::rotate(used, used + 1, open_.end());
    return open_.back().second.get();
  }
  auto reader = std::make_unique<Reader>();
  const SoundChainFacts::Link& found = facts_->links[link];
  // Its length is known: the reader does not look for its end again.
  const int64_t duration = static_cast<int64_t>(soundDuration(found.rate, found.samples));
  if (reader->openRange(path_, found.begin, found.end, false, duration) != kHResultOk) return nullptr;
  if (reader->hasStream(Reader::kFirstVideoStream)) reader->setStreamSelection(Reader::kFirstVideoStream, false);
  if (reader->setCurrentMediaType(Reader::kFirstAudioStream, subtype_) != kHResultOk) return nullptr;
  if (open_.size() >= kMostOpen) open_.erase(open_.begin());
  open_.emplace_back(link, std::move(reader));
  return open_.back().second.get();
}

int32_t AvSoundChain::readSample(uint32_t& flags, std::shared_ptr<Reader::Sample>& sample) {
  flags = 0;
  sample.reset();
  if (!selected_ || subtype_ == Reader::Subtype::kNone) return kInvalidMediaType;
  const std::vector<SoundChainFacts::Link>& links = facts_->links;
  while (current_ < links.size()) {
    if (links[current_].converted <= 0) {  // a link without sound
      ++current_;
      pending_ = 0;
      continue;
    }
    Reader* reader = linkReader(current_);
    if (!reader) return kInvalidData;
    if (pending_ >= 0) {
      const int32_t moved = reader->setCurrentPosition(pending_);
      if (moved != kHResultOk) return moved;
      pending_ = -1;
    }
    uint32_t readFlags = 0;
    std::shared_ptr<Reader::Sample> read;
    const int32_t result = reader->readSample(Reader::kFirstAudioStream, readFlags, read);
    if (result != kHResultOk) return result;
    if (readFlags & Reader::kFlagError) {
      flags |= Reader::kFlagError;
      return kHResultOk;
    }
    if ((readFlags & Reader::kFlagEndOfStream) || !read) {
      // On with the next link from its start, after what the converter still holds.
      sample = flush(current_);
      ++current_;
      pending_ = 0;
      if (sample) return kHResultOk;
      continue;
    }
    if (!place(current_, *reader, read, sample)) {
      flags |= Reader::kFlagError;
      return kHResultOk;
    }
    if (sample) return kHResultOk;
  }
  flags |= Reader::kFlagEndOfStream;
  return kHResultOk;
}

bool AvSoundChain::place(size_t link, const Reader& reader, const std::shared_ptr<Reader::Sample>& read,
                         std::shared_ptr<Reader::Sample>& sample) {
  const SoundChainFacts::Link& found = facts_->links[link];
  const SoundChainFacts::Link& head = facts_->links.front();
  Reader::MediaType in;
  if (reader.getCurrentMediaType(Reader::kFirstAudioStream, in) != kHResultOk || in.samplesPerSecond == 0)
    return false;
  const int inRate = static_cast<int>(in.samplesPerSecond);
  const size_t frame = static_cast<size_t>(in.bitsPerSample / 8) * in.channels;
  const uint8_t* bytes = read->data();
  if (frame == 0 || (!bytes && read->totalLength() > 0)) return false;
  // What of the sample lies within the link's sound.
  const int64_t first = sampleIndex(inRate, read->time());
  const int64_t from = std::max<int64_t>(first, 0);
  const int64_t to = std::min<int64_t>(first + static_cast<int64_t>(read->totalLength() / frame), found.samples);
  if (to <= from) return true;
  const uint8_t* begin = bytes + static_cast<size_t>(from - first) * frame;
  if (inRate == head.rate && static_cast<int>(in.channels) == head.channels && in.channelMask == head.mask) {
    const uint8_t* end = begin + static_cast<size_t>(to - from) * frame;
    sample = chainSample(std::vector<uint8_t>(begin, end), found.start + from);
    return true;
  }
  // Converted as from the link's start: a converter that starts afresh starts a whole number of the rates' periods
  // into the link, so that its samples lie where converting from the start puts them.
  Converter* c = converter_.get();
  if (!c || c->link != link || c->nextIn != from || c->in.samplesPerSecond != in.samplesPerSecond ||
      c->in.channels != in.channels || c->in.channelMask != in.channelMask) {
    const int64_t common = std::gcd(inRate, head.rate);
    const int64_t period = inRate / common;
    const int64_t aligned = (from + period - 1) / period * period;
    converter_ = std::make_unique<Converter>();
    c = converter_.get();
    c->swr = newConverter(inRate, static_cast<int>(in.channels), in.channelMask, head.rate, head.channels, head.mask,
                          subtype_);
    if (!c->swr) return false;
    c->link = link;
    c->in = in;
    c->nextIn = aligned;
    c->nextOut = found.start + aligned / period * (head.rate / common);
  }
  if (c->nextIn >= to) return true;
  const int64_t count = to - c->nextIn;
  const uint8_t* input = bytes + static_cast<size_t>(c->nextIn - first) * frame;
  c->nextIn = to;
  const int most = swr_get_out_samples(c->swr, static_cast<int>(count));
  if (most < 0) return false;
  const size_t outFrame = static_cast<size_t>(in.bitsPerSample / 8) * static_cast<size_t>(head.channels);
  std::vector<uint8_t> out(static_cast<size_t>(most) * outFrame);
  uint8_t* outPlanes[1] = {out.data()};
  const int made = swr_convert(c->swr, outPlanes, most, &input, static_cast<int>(count));
  if (made < 0) return false;
  // Not past the link's converted length.
  const int64_t kept = std::clamp<int64_t>(found.start + found.converted - c->nextOut, 0, made);
  out.resize(static_cast<size_t>(kept) * outFrame);
  const int64_t index = c->nextOut;
  c->nextOut += made;
  if (kept > 0) sample = chainSample(std::move(out), index);
  return true;
}

std::shared_ptr<Reader::Sample> AvSoundChain::flush(size_t link) {
  std::unique_ptr<Converter> c = std::move(converter_);
  if (!c || c->link != link || !c->swr) return nullptr;
  const SoundChainFacts::Link& found = facts_->links[link];
  const size_t outFrame = static_cast<size_t>(c->in.bitsPerSample / 8) * facts_->links.front().channels;
  std::vector<uint8_t> out;
  for (;;) {
    const int most = std::max(swr_get_out_samples(c->swr, 0), 0) + 256;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(most) * outFrame);
    uint8_t* outPlanes[1] = {out.data() + at};
    const int made = swr_convert(c->swr, outPlanes, most, nullptr, 0);
    out.resize(at + static_cast<size_t>(std::max(made, 0)) * outFrame);
    if (made <= 0) break;
  }
  const int64_t kept =
      std::clamp<int64_t>(found.start + found.converted - c->nextOut, 0, static_cast<int64_t>(out.size() / outFrame));
  out.resize(static_cast<size_t>(kept) * outFrame);
  return kept > 0 ? chainSample(std::move(out), c->nextOut) : nullptr;
}

std::shared_ptr<Reader::Sample> AvSoundChain::chainSample(std::vector<uint8_t> bytes, int64_t index) const {
  const SoundChainFacts::Link& head = facts_->links.front();
  const size_t frame = static_cast<size_t>(subtype_ == Reader::Subtype::kFloat ? 4 : 2) * head.channels;
  const int64_t count = static_cast<int64_t>(bytes.size() / frame);
  const int64_t time = sampleTime(head.rate, index);
  return Reader::soundSample(std::move(bytes), time, sampleTime(head.rate, index + count) - time);
}

}  // namespace Platform

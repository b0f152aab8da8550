#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/AvSourceReader.h"

namespace Platform {

// An Ogg file may hold several groups of streams one after another, each beginning with header pages of its own (a
// chain: files joined end to end, as a radio stream saved to a file is). The part of the file each group takes (a
// link), from its pages (OggPageReader: whole, their CRC right): a link begins where pages that begin streams follow
// other pages. Where no whole page follows one (a page cut short where a recording broke off, a damaged stretch), the
// walk goes on from the next whole page, which may begin the next link; what the broken page held is lost. Only a
// file whose first group is sound (Vorbis, Opus, FLAC, Speex), perhaps with a Skeleton stream beside it, is looked
// through; for any other (not Ogg from its first byte, a movie, a file that cannot be read) there are none.
struct OggLink {
  int64_t begin = 0;
  int64_t end = 0;
};
std::vector<OggLink> findOggSoundLinks(const std::string& path);

struct SoundChainFacts;

// An Ogg chain of sound streams read as one sound: every stream in the order the file holds it, each as the file of
// that stream alone decodes (AvSourceReader::openRange: its decoder starting afresh, what its encoder put before and
// after the sound left out), for the length of all of them. A stream of another sample rate or channel layout comes
// converted to the first one's, and the next stream starts where its converted sound ends. A position goes to the
// stream that holds the time. What is learned of the file (its links, each stream's format and length) is kept for
// the session. There is sound alone; one thread uses a chain at a time.
class AvSoundChain {
 public:
  // The file's chain; null where the file is no Ogg chain of two or more links whose first one is sound alone: it
  // is then read as any other file.
  static std::unique_ptr<AvSoundChain> open(const std::string& path);
  ~AvSoundChain();
  AvSoundChain(const AvSoundChain&) = delete;
  AvSoundChain& operator=(const AvSoundChain&) = delete;

  // As AvSourceReader's for its sound.
  int64_t duration() const;
  void select(bool selected);
  int32_t setCurrentMediaType(AvSourceReader::Subtype subtype);
  int32_t getCurrentMediaType(AvSourceReader::MediaType& type) const;
  int32_t setCurrentPosition(int64_t time);
  int32_t readSample(uint32_t& flags, std::shared_ptr<AvSourceReader::Sample>& sample);

 private:
  struct Converter;

  AvSoundChain(std::string path, std::shared_ptr<const SoundChainFacts> facts);
  // The reader of the link, opened with the subtype (a few are kept open); null when it cannot be opened.
  AvSourceReader* linkReader(size_t link);
  // The sample of the chain that the sample read from the link gives (null where it gives none yet); false after an
  // error.
  bool place(size_t link, const AvSourceReader& reader, const std::shared_ptr<AvSourceReader::Sample>& read,
             std::shared_ptr<AvSourceReader::Sample>& sample);
  // What the converter of the link still holds at the link's end; null where nothing.
  std::shared_ptr<AvSourceReader::Sample> flush(size_t link);
  std::shared_ptr<AvSourceReader::Sample> chainSample(std::vector<uint8_t> bytes, int64_t index) const;

  std::string path_;
  std::shared_ptr<const SoundChainFacts> facts_;
  AvSourceReader::Subtype subtype_ = AvSourceReader::Subtype::kNone;
  bool selected_ = true;
  size_t current_ = 0;             // the link read
  int64_t pending_ = 0;            // the position (100 ns into the link) it moves to before its next read; -1: none
  int64_t position_ = 0;           // the last position asked for
  // The readers of the links that are open, by link, the most recently used last.
  std::vector<std::pair<size_t, std::unique_ptr<AvSourceReader>>> open_;
  std::unique_ptr<Converter> converter_;
};

}  // namespace Platform

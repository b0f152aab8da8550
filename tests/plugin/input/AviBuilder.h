/*
 * Builds an AVI file in memory as a byte string, setting each field at its byte offset in
 * little-endian order. build writes the header list with one stream list per stream, then the movi
 * list with a video chunk and, when audio is on, a sound chunk for each frame, then the index form
 * that index picks. begin opens a RIFF or LIST with a zero size, and end patches that size once
 * the contents are written, so each begin must be closed by end, innermost first. For OpenDML the
 * super index chunks are reserved in the header, and their slots are patched later through the
 * offsets superIndex returns.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvtest {

// Writes small AVI files with every index form the reader knows: 8 x 4 uncompressed 32-bit frames (frame n is
// blue 20 n, green 10 x, red 30 y) and 16-bit stereo sound at 1000 Hz, one 500-sample chunk after each frame
// (sample i is i on the left and -i on the right).
class AviBuilder {
 public:
  enum class Index { Relative, Absolute, None, OpenDml };

  int frames = 6;
  // riffEntries holds two lists, so there is at most one split.
  int framesInFirstRiff = 3;  // OpenDML: the rest go into an "AVIX" RIFF
  int headerFrames = -1;      // the frame count the stream header claims (-1: frames)
  bool audio = true;
  // Any value other than 16 writes one byte per channel, the low byte of each sample.
  int audioBits = 16;
  Index index = Index::Relative;

  static constexpr int kWidth = 8;
  static constexpr int kHeight = 4;
  static constexpr int kSamplesPerChunk = 500;
  static constexpr int kAudioRate = 1000;

  std::string build() const {
    std::string out;
    const size_t riff = begin(out, "RIFF", "AVI ");
    const size_t hdrl = begin(out, "LIST", "hdrl");
    std::string avih(56, '\0');
    // Offset 16 of the main header is the total frame count, which always gives the real count,
    // unlike headerFrames.
    put32(avih, 16, static_cast<uint32_t>(frames));
    chunk(out, "avih", avih);
    // Video stream.
    const size_t strl0 = begin(out, "LIST", "strl");
    // Scale 1 and rate 10 give 10 frames a second.
    chunk(out, "strh", streamHeader("vids", 0, 1, 10, headerFrames < 0 ? frames : headerFrames, 0));
    std::string bih(40, '\0');
    put32(bih, 0, 40);
    put32(bih, 4, kWidth);
    // A positive height marks rows stored bottom-up, which framePixels follows.
    put32(bih, 8, kHeight);
    put16(bih, 12, 1);
    put16(bih, 14, 32);
    chunk(out, "strf", bih);
    size_t videoSuper = 0;
    if (index == Index::OpenDml) videoSuper = superIndex(out, "00db");
    end(out, strl0);
    size_t audioSuper = 0;
    if (audio) {
      // Two channels: 16 bits give a 4-byte block, 8 bits a 2-byte block.
      const int block = 2 * audioBits / 8;
      const size_t strl1 = begin(out, "LIST", "strl");
      // Rate over scale is 1000 blocks a second, and the length counts blocks, 500 per frame (3000
      // for six frames).
      chunk(out, "strh", streamHeader("auds", 0, block, kAudioRate * block, frames * kSamplesPerChunk, block));
      std::string wf(18, '\0');
      // Format tag 1 is PCM, with 2 channels.
      put16(wf, 0, 1);
      put16(wf, 2, 2);
      put32(wf, 4, kAudioRate);
      put32(wf, 8, kAudioRate * block);
      put16(wf, 12, static_cast<uint16_t>(block));
      put16(wf, 14, static_cast<uint16_t>(audioBits));
      chunk(out, "strf", wf);
      if (index == Index::OpenDml) audioSuper = superIndex(out, "01wb");
      end(out, strl1);
    }
    if (index == Index::OpenDml) {
      const size_t odml = begin(out, "LIST", "odml");
      std::string dmlh(4, '\0');
      put32(dmlh, 0, static_cast<uint32_t>(frames));
      chunk(out, "dmlh", dmlh);
      end(out, odml);
    }
    end(out, hdrl);

    struct Entry {
      std::string id;
      uint32_t flags;
      size_t position;  // of the chunk header
      uint32_t size;
    };
    std::vector<Entry> entries;
    std::vector<std::vector<Entry>> riffEntries(2);
    size_t movi = begin(out, "LIST", "movi");
    // Relative idx1 offsets count from this "movi" tag, so the first chunk, which follows it, gets
    // offset 4.
    const size_t moviData = movi + 8;  // the position of "movi"
    int riffIndex = 0;
    size_t currentRiff = riff;
    for (int n = 0; n < frames; ++n) {
      // At the split the first RIFF gets its own standard indexes and is closed, and the remaining
      // frames go into an AVIX RIFF with a new movi list.
      if (index == Index::OpenDml && n == framesInFirstRiff) {
        writeStandardIndexes(out, riffEntries[0], videoSuper, audioSuper, 0);
        end(out, movi);
        end(out, currentRiff);
        currentRiff = begin(out, "RIFF", "AVIX");
        movi = begin(out, "LIST", "movi");
        riffIndex = 1;
      }
      // Flag 0x10 marks each chunk as a key frame; position is the chunk header, and size is the
      // data alone (128 bytes here).
      Entry frame{"00db", 0x10, out.size(), static_cast<uint32_t>(kWidth * kHeight * 4)};
      chunk(out, "00db", framePixels(n));
      entries.push_back(frame);
      riffEntries[riffIndex].push_back(frame);
      if (audio) {
        Entry sound{"01wb", 0x10, out.size(), static_cast<uint32_t>(kSamplesPerChunk * 2 * audioBits / 8)};
        chunk(out, "01wb", soundChunk(n));
        entries.push_back(sound);
        riffEntries[riffIndex].push_back(sound);
      }
    }
    // Writes the standard indexes of the last RIFF, into slot 0 when no split happened.
    if (index == Index::OpenDml) writeStandardIndexes(out, riffEntries[riffIndex], videoSuper, audioSuper, riffIndex);
    end(out, movi);
    // OpenDML and None files get no idx1.
    if (index == Index::Relative || index == Index::Absolute) {
      std::string idx1;
      for (const Entry& entry : entries) {
        std::string record(16, '\0');
        std::memcpy(record.data(), entry.id.data(), 4);
        put32(record, 4, entry.flags);
        // Absolute offsets count from the start of the file.
        const size_t offset = index == Index::Relative ? entry.position - moviData : entry.position;
        put32(record, 8, static_cast<uint32_t>(offset));
        put32(record, 12, entry.size);
        idx1 += record;
      }
      chunk(out, "idx1", idx1);
    }
    end(out, currentRiff);
    return out;
  }

  static std::string framePixels(int n) {
    std::string pixels(kWidth * kHeight * 4, '\0');
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Bottom-up rows.
        char* p = pixels.data() + ((kHeight - 1 - y) * kWidth + x) * 4;
        p[0] = static_cast<char>(20 * n);
        p[1] = static_cast<char>(10 * x);
        p[2] = static_cast<char>(30 * y);
        p[3] = static_cast<char>(255);
      }
    }
    return pixels;
  }

  std::string soundChunk(int n) const {
    std::string data;
    for (int i = 0; i < kSamplesPerChunk; ++i) {
      // Samples run on across chunks, so chunk 1 starts at 500.
      const int sample = n * kSamplesPerChunk + i;
      if (audioBits == 16) {
        data.append(2, '\0');
        put16(data, data.size() - 2, static_cast<uint16_t>(sample));
        data.append(2, '\0');
        // The right channel is the two's-complement negation, so sample 502 is stored as 0xFE0A.
        put16(data, data.size() - 2, static_cast<uint16_t>(-sample));
      } else {
        data.push_back(static_cast<char>(sample));
        data.push_back(static_cast<char>(-sample));
      }
    }
    return data;
  }

  static void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
  }
  static void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  }
  static void put64(std::string& s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  }
  // Reads back a little-endian value as put32 writes it.
  static uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
  }

 private:
  static size_t begin(std::string& out, const char* id, const char* type) {
    const size_t at = out.size();
    out += id;
    out.append(4, '\0');
    out += type;
    return at;
  }
  static void end(std::string& out, size_t at) {
    // The pad byte goes in before the size is written, so the size counts it, along with the type
    // tag.
    if (out.size() % 2) out.push_back('\0');
    put32(out, at + 4, static_cast<uint32_t>(out.size() - at - 8));
  }
  static void chunk(std::string& out, const char* id, const std::string& data) {
    out += id;
    out.append(4, '\0');
    put32(out, out.size() - 4, static_cast<uint32_t>(data.size()));
    out += data;
    // The size field holds the unpadded length, and the pad byte keeps the next chunk on an even
    // offset.
    if (data.size() % 2) out.push_back('\0');
  }
  static std::string streamHeader(const char* type, uint32_t handler, uint32_t scale, uint32_t rate, int length,
                                  uint32_t sampleSize) {
    std::string h(56, '\0');
    std::memcpy(h.data(), type, 4);
    put32(h, 4, handler);
    put32(h, 20, scale);
    put32(h, 24, rate);
    put32(h, 32, static_cast<uint32_t>(length));
    put32(h, 44, sampleSize);
    return h;
  }
  // A super index of two entries, filled in when the standard indexes are written.
  static size_t superIndex(std::string& out, const char* id) {
    // A 24-byte header, then two 16-byte entries, each an 8-byte offset, a 4-byte size and a
    // duration left at zero.
    std::string indx(24 + 2 * 16, '\0');
    put16(indx, 0, 4);
    indx[3] = 0;  // index of indexes
    put32(indx, 4, 2);
    std::memcpy(indx.data() + 8, id, 4);
    // Returns the offset of the data past the 8-byte chunk header; it is never 0, so
    // writeStandardIndexes can take 0 as no super index.
    const size_t at = out.size() + 8;
    chunk(out, "indx", indx);
    return at;
  }
  template <class Entries>
  static void writeStandardIndexes(std::string& out, const Entries& entries, size_t videoSuper, size_t audioSuper,
                                   int slot) {
    for (const char* id : {"00db", "01wb"}) {
      // The second character tells the video id from the audio one.
      const size_t super = id[1] == '0' ? videoSuper : audioSuper;
      if (super == 0) continue;
      std::string ix(24, '\0');
      put16(ix, 0, 2);
      ix[3] = 1;  // index of chunks
      std::memcpy(ix.data() + 8, id, 4);
      put64(ix, 12, 0);  // base offset: the entries hold absolute positions
      uint32_t count = 0;
      for (const auto& entry : entries) {
        if (entry.id != id) continue;
        std::string record(8, '\0');
        // Adding 8 points each entry at the chunk's data rather than at its header.
        put32(record, 0, static_cast<uint32_t>(entry.position + 8));
        put32(record, 4, entry.size);
        ix += record;
        ++count;
      }
      put32(ix, 4, count);
      const size_t at = out.size();
      chunk(out, id[1] == '0' ? "ix00" : "ix01", ix);
      // Slot 0 or 1 of the super index gets the offset of the ix chunk's header and its size
      // including that header.
      put64(out, super + 24 + slot * 16, at);
      put32(out, super + 24 + slot * 16 + 8, static_cast<uint32_t>(ix.size() + 8));
    }
  }
};

}  // namespace kvtest

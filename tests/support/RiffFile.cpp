/*
 * Walks a RIFF file's chunks recursively and gathers them per stream. Each "strl" list or WAVE
 * "fmt " chunk opens a stream, and strh, strf and data chunks fill the latest one. Chunks whose
 * ids start with two digits go to the stream those digits number. An idx1 index then replaces the
 * default key-frame flags in chunk order.
 */
#include "support/RiffFile.h"

#include <cctype>
#include <cstring>

#include "support/TestEnv.h"

namespace kvtest {
namespace {

uint32_t read32(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

struct Walker {
  const std::string& file;
  std::vector<RiffStream>& streams;

  void list(size_t begin, size_t end) {
    size_t at = begin;
    while (at + 8 <= end) {
      std::string id = file.substr(at, 4);
      uint32_t size = read32(file, at + 4);
      size_t body = at + 8;
      // A chunk that claims more bytes than the file holds ends the walk at this level and keeps
      // what was already read.
      if (body + size > file.size()) break;
      if (id == "LIST" || id == "RIFF") {
        std::string kind = file.substr(body, 4);
        // The stream is opened before its list is walked, so the strh and strf inside the list
        // fill this entry.
        if (kind == "strl") streams.push_back({});
        list(body + 4, body + size);
      } else if (id == "strh" && !streams.empty()) {
        streams.back().type = file.substr(body, 4);
        streams.back().handler = read32(file, body + 4);
      } else if ((id == "strf" && !streams.empty()) || id == "fmt ") {
        if (id == "fmt ") streams.push_back({"auds", 0, {}, {}, {}});
        streams.back().format = file.substr(body, size);
      } else if (id == "data" && !streams.empty()) {
        streams.back().chunks.push_back(file.substr(body, size));
        streams.back().keyFrames.push_back(true);
      } else if (id == "idx1") {
        index(body, size);
      } else if (id.size() == 4 && isdigit(id[0]) && isdigit(id[1])) {
        // An id such as "01wb" gives stream 1.
        size_t stream = static_cast<size_t>((id[0] - '0') * 10 + (id[1] - '0'));
        if (stream < streams.size()) {
          streams[stream].chunks.push_back(file.substr(body, size));
          streams[stream].keyFrames.push_back(false);
        }
      }
      // Chunks are padded to an even length, so a size of 5 puts the next header at body + 6.
      at = body + size + (size & 1);
    }
  }

  void index(size_t body, uint32_t size) {
    std::vector<size_t> next(streams.size(), 0);
    for (size_t at = body; at + 16 <= body + size; at += 16) {
      std::string id = file.substr(at, 4);
      if (!isdigit(id[0]) || !isdigit(id[1])) continue;
      size_t stream = static_cast<size_t>((id[0] - '0') * 10 + (id[1] - '0'));
      if (stream >= streams.size() || next[stream] >= streams[stream].keyFrames.size()) continue;
      // The nth index entry for a stream sets the flag of that stream's nth chunk from bit 0x10 of
      // the entry's flags. Entries beyond the chunks already read are skipped.
      streams[stream].keyFrames[next[stream]++] = (read32(file, at + 4) & 0x10) != 0;
    }
  }
};

}  // namespace

std::vector<RiffStream> readRiff(const std::string& path) {
  std::string file = readFile(path);
  std::vector<RiffStream> streams;
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0) return streams;
  Walker walker{file, streams};
  walker.list(0, file.size());
  return streams;
}

}  // namespace kvtest

#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Reads the chunk tree of a RIFF file without loading its data: every chunk's id, list type, header position and
// size, and the payload of the small chunks (headers, indexes).
namespace kvtest::output {

struct Chunk {
  std::string id;    // "RIFF", "LIST", "avih", ...
  std::string type;  // the list type of RIFF and LIST chunks
  int64_t position = 0;  // of the eight-byte header
  uint32_t size = 0;
  std::string data;  // payload of chunks up to 64 KB that are not lists
  std::vector<Chunk> children;

  const Chunk* find(const std::string& what) const {
    for (const Chunk& c : children)
      if (c.id == what || (c.id == "LIST" && c.type == what)) return &c;
    return nullptr;
  }
  std::vector<const Chunk*> all(const std::string& what) const {
    std::vector<const Chunk*> out;
    for (const Chunk& c : children)
      if (c.id == what || (c.id == "LIST" && c.type == what)) out.push_back(&c);
    return out;
  }
  template <class T>
  T at(size_t offset) const {
    T value{};
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
  }
};

inline void readChildren(std::ifstream& in, int64_t from, int64_t end, std::vector<Chunk>& out) {
  int64_t at = from;
  while (at + 8 <= end) {
    Chunk chunk;
    char header[8];
    in.seekg(at);
    if (!in.read(header, 8)) return;
    chunk.id.assign(header, 4);
    std::memcpy(&chunk.size, header + 4, 4);
    chunk.position = at;
    const int64_t payload = at + 8;
    if (chunk.id == "RIFF" || chunk.id == "LIST") {
      char type[4];
      in.read(type, 4);
      chunk.type.assign(type, 4);
      readChildren(in, payload + 4, payload + chunk.size, chunk.children);
    } else if (chunk.size <= 65536) {
      chunk.data.resize(chunk.size);
      in.seekg(payload);
      in.read(chunk.data.data(), chunk.size);
    }
    at = payload + chunk.size + (chunk.size & 1);
    out.push_back(std::move(chunk));
  }
}

// The file's top-level chunks (its RIFF lists).
inline std::vector<Chunk> readChunks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const int64_t size = in.tellg();
  std::vector<Chunk> out;
  readChildren(in, 0, size, out);
  return out;
}

}  // namespace kvtest::output

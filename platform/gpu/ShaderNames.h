#pragma once

#include <cstddef>
#include <cstdint>

namespace Gpu {

// The names of the shipped shaders, found by the address of their embedded words. The files kv_embed_hlsl
// generates register their tables when the program starts, so that a shader made from those words can say what
// it is (pass timings sum by it). Shaders compiled at run time have no name.
class ShaderNames {
 public:
  struct Entry {
    const uint32_t* words;
    const char* name;  // the source file's name without its extension, e.g. "Copy_ps"
  };
  // Registers a table at static initialisation.
  struct Registration {
    template <size_t N>
    explicit Registration(const Entry (&entries)[N]) {
      add(entries, N);
    }
  };

  static void add(const Entry* entries, size_t count);
  // The name of the shader whose embedded words start at words; null for any other address.
  static const char* find(const uint32_t* words);
};

}  // namespace Gpu

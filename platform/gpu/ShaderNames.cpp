#include "platform/gpu/ShaderNames.h"

#include <mutex>
#include <unordered_map>

namespace Gpu {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<const uint32_t*, const char*> names;
};

// Made on first use: the generated tables register during static initialisation, in no particular order.
Table& table() {
  static Table instance;
  return instance;
}

}  // namespace

void ShaderNames::add(const Entry* entries, size_t count) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (size_t i = 0; i < count; ++i) t.names[entries[i].words] = entries[i].name;
}

const char* ShaderNames::find(const uint32_t* words) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.names.find(words);
  return found == t.names.end() ? nullptr : found->second;
}

}  // namespace Gpu

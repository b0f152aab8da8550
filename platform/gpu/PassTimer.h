#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;

// GPU timestamps around the recorded commands, summed by kind of command and shader: what a benchmark needs to
// see where the GPU's time goes. A command buffer that is timed writes one timestamp at its start and one after
// each timed command, so a command's time is the span since the stamp before it (the barriers and layout changes
// it waited for included); the idle time between submissions counts for nothing. Used under the context's lock.
class PassTimer {
 public:
  enum Kind : uint8_t { kDraw, kDispatch, kClear, kCopy, kReadBack, kUpload, kResolve };

  // One command buffer's stamps: the first marks its start, each later one the end of the command it labels.
  struct Record {
    bool active = false;
    uint32_t stamps = 0;
    std::vector<VkQueryPool> pools;
    std::vector<std::pair<Kind, const char*>> labels;
  };

  // Whether the device's queue writes timestamps that the host can reset.
  static bool supported(const DeviceCore& core);

  explicit PassTimer(DeviceCore& core);
  ~PassTimer();
  PassTimer(const PassTimer&) = delete;
  PassTimer& operator=(const PassTimer&) = delete;

  // Starts the record of a command buffer that has just begun.
  void start(VkCommandBuffer cmd, Record& record);
  // The end of a command of the kind; name: its shader's (null for other commands or a run-time shader).
  void stamp(VkCommandBuffer cmd, Record& record, Kind kind, const char* name);
  // A finished command buffer's spans are added to the sums and its pools reused.
  void collect(Record& record);
  // A command buffer that will never run: its pools are reused.
  void discard(Record& record);
  // The sums since the last call, largest first; starts new ones.
  std::vector<PassTime> take();

 private:
  static constexpr uint32_t kQueriesPerPool = 1024;
  struct Sum {
    uint64_t count = 0;
    double nanoseconds = 0;
  };

  VkQueryPool freshPool();
  void write(VkCommandBuffer cmd, Record& record);

  DeviceCore& core_;
  uint64_t mask_;
  double period_;  // nanoseconds per tick
  std::vector<VkQueryPool> all_;
  std::vector<VkQueryPool> free_;
  std::map<std::pair<Kind, std::string>, Sum> sums_;
};

}  // namespace Gpu

/*
 * Times GPU work with timestamp queries. The queries are kept in pools of 1024 that are reused
 * between command buffers. start clears a Record and writes its first stamp, and each stamp writes
 * one more timestamp and labels it. After the command buffer has finished, collect reads the ticks
 * back. It turns the gap between each pair of consecutive stamps into nanoseconds and adds them to
 * sums keyed by kind and shader name. collect and discard both return the record's pools to the
 * free list. take turns the sums into milliseconds and starts over.
 */
#include "platform/gpu/PassTimer.h"

#include <algorithm>

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/VulkanResult.h"

namespace Gpu {
namespace {

// Gives the kind's name for reports; any value outside the enumeration reads as "other".
const char* kindName(PassTimer::Kind kind) {
  switch (kind) {
    case PassTimer::kDraw: return "draw";
    case PassTimer::kDispatch: return "dispatch";
    case PassTimer::kClear: return "clear";
    case PassTimer::kCopy: return "copy";
    case PassTimer::kReadBack: return "read-back";
    case PassTimer::kUpload: return "upload";
    case PassTimer::kResolve: return "resolve";
    default: return "other";
  }
}

}  // namespace

// All three conditions are needed. Without timestamp bits there are no stamps, freshPool resets
// pools from the host, and a zero period would make every span zero.
bool PassTimer::supported(const DeviceCore& core) {
  return core.timestampValidBits > 0 && core.hostQueryReset && core.properties.limits.timestampPeriod > 0;
}

// The mask keeps only the valid timestamp bits; for example, 36 valid bits give 2^36-1. With 64
// valid bits, shifting by 64 would be undefined, so the mask is all ones instead.
PassTimer::PassTimer(DeviceCore& core)
    : core_(core),
      mask_(core.timestampValidBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << core.timestampValidBits) - 1),
      period_(core.properties.limits.timestampPeriod) {}

// all_ holds every pool ever created, whether it is free or in use by a record, so each pool is
// destroyed exactly once.
PassTimer::~PassTimer() {
  for (VkQueryPool pool : all_) vkDestroyQueryPool(core_.device, pool, nullptr);
}

// Takes a recycled pool if there is one; otherwise it creates a 1024-query pool and registers it
// in all_, throwing if creation fails.
VkQueryPool PassTimer::freshPool() {
  VkQueryPool pool = VK_NULL_HANDLE;
  if (!free_.empty()) {
    pool = free_.back();
    free_.pop_back();
  } else {
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = kQueriesPerPool;
    throwIfFailed(vkCreateQueryPool(core_.device, &info, nullptr, &pool), "vkCreateQueryPool", "Gpu::PassTimer");
    all_.push_back(pool);
  }
  // Reset by the host before the commands that write it are submitted: no reset command has to be recorded,
  // which inside a render pass would not be allowed.
  vkResetQueryPool(core_.device, pool, 0, kQueriesPerPool);
  return pool;
}

// Stamps fill pools in order. Stamp 0 goes to pool 0, query 0; stamp 1023 to pool 0, query 1023;
// stamp 1024 opens pool 1 at query 0. The write always goes to the last pool.
void PassTimer::write(VkCommandBuffer cmd, Record& record) {
  const uint32_t query = record.stamps % kQueriesPerPool;
  if (query == 0) record.pools.push_back(freshPool());
  vkCmdWriteTimestamp2(cmd, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, record.pools.back(), query);
  ++record.stamps;
}

// discard comes first so that a record started again without being collected gives back its pools.
// The first stamp has no label, so from here on labels.size() equals stamps - 1.
void PassTimer::start(VkCommandBuffer cmd, Record& record) {
  discard(record);
  record.active = true;
  write(cmd, record);
}

// A record that was never started stays untouched. The name pointer is stored as given, not
// copied, so it must stay valid until collect.
void PassTimer::stamp(VkCommandBuffer cmd, Record& record, Kind kind, const char* name) {
  if (!record.active) return;
  write(cmd, record);
  record.labels.emplace_back(kind, name);
}

// Each pool is read for its share of the stamps: with 1500 stamps, pool 0 gives 1024 and pool 1
// gives 476. WAIT_BIT blocks until all of them are available. If any read fails, the loop stops
// and the whole record is dropped without touching the sums.
void PassTimer::collect(Record& record) {
  if (!record.active) return;
  std::vector<uint64_t> ticks(record.stamps);
  bool read = true;
  for (size_t i = 0; i < record.pools.size() && read; ++i) {
    const uint32_t first = static_cast<uint32_t>(i) * kQueriesPerPool;
    const uint32_t count = std::min(kQueriesPerPool, record.stamps - first);
    read = vkGetQueryPoolResults(core_.device, record.pools[i], 0, count, count * sizeof(uint64_t), &ticks[first],
                                 sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT) == VK_SUCCESS;
  }
  if (read) {
    for (uint32_t i = 1; i < record.stamps; ++i) {
      // Span i runs from stamp i-1 to stamp i and belongs to label i-1. Masking the difference
      // handles a counter that wrapped: with 36 bits, going from 2^36-10 to 5 gives 15 ticks. A
      // null name is summed under the empty string.
      const auto& [kind, name] = record.labels[i - 1];
      Sum& sum = sums_[{kind, name ? name : ""}];
      ++sum.count;
      sum.nanoseconds += static_cast<double>((ticks[i] - ticks[i - 1]) & mask_) * period_;
    }
  }
  discard(record);
}

// Returned pools still hold their old results; freshPool resets them before they are used again.
void PassTimer::discard(Record& record) {
  free_.insert(free_.end(), record.pools.begin(), record.pools.end());
  record = Record{};
}

// Nanoseconds are divided by 1e6 to give milliseconds, and the list is sorted largest first;
// std::sort is not stable, so ties come out in no set order. Clearing the sums means the next call
// reports only spans collected after this one.
std::vector<PassTime> PassTimer::take() {
  std::vector<PassTime> times;
  for (const auto& [key, sum] : sums_) times.push_back({kindName(key.first), key.second, sum.count, sum.nanoseconds / 1e6});
  sums_.clear();
  std::sort(times.begin(), times.end(), [](const PassTime& a, const PassTime& b) { return a.milliseconds > b.milliseconds; });
  return times;
}

}  // namespace Gpu

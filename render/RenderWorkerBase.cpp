/*
 * Tracks, per walking thread, which scene keys are inside a walk: a RenderSection adds its key to
 * the calling thread's set when built and removes it when destroyed, and a key already present
 * marks the section refused. The map of sets is only touched under activeMutex_.
 */
#include "render/RenderWorkerBase.h"

#include "system/Log.h"

namespace Render {

RenderWorkerBase::RenderSection::RenderSection(RenderWorkerBase& worker, int32_t key) : worker_(worker), key_(key) {
  size_t count;
  bool inserted;
  {
    std::lock_guard lock(worker.activeMutex_);
    std::unordered_set<int32_t>& keys = worker.activeScenes_[std::this_thread::get_id()];
    // operator[] creates the thread's set empty; the first key gives it room for eight.
    if (keys.empty()) {
      keys.reserve(8);
      keys.max_load_factor(1.0f);
    }
    inserted = keys.insert(key).second;
    count = keys.size();
  }
  if (!inserted) {
    System::Log::warn("Render::RenderWorkerBase::RenderSection::RenderSection", "recursive scene. index=%d num=%d",
                      key, static_cast<int32_t>(count));
    key_ = kRefused;
  }
}

RenderWorkerBase::RenderSection::~RenderSection() {
  // A refused section inserted nothing, so it must erase nothing: erasing would drop the key of
  // the outer walk that is still running.
  if (key_ == kRefused) return;
  std::lock_guard lock(worker_.activeMutex_);
  const auto found = worker_.activeScenes_.find(std::this_thread::get_id());
  // clearActiveScenes may have removed this thread's set while the section lived.
  if (found == worker_.activeScenes_.end()) return;
  found->second.erase(key_);
  // An emptied set is removed, so idle threads leave no entry and activeSceneCount reads 0.
  if (found->second.empty()) worker_.activeScenes_.erase(found);
}

void RenderWorkerBase::clearActiveScenes() {
  std::lock_guard lock(activeMutex_);
  activeScenes_.erase(std::this_thread::get_id());
}

size_t RenderWorkerBase::activeSceneCount() {
  std::lock_guard lock(activeMutex_);
  const auto found = activeScenes_.find(std::this_thread::get_id());
  return found == activeScenes_.end() ? 0 : found->second.size();
}

}  // namespace Render

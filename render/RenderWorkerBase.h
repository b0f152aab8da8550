#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace Render {

// The base of both render workers: the set of scene keys being walked, which refuses a scene inside its own
// walk. Nested walks run synchronously on the thread that asks for them, so a recursion is always a repeat on
// one thread: the worker keeps one set per walking thread (the audio walk thread and the video walk thread's
// nested audio walks never share one), guarded by a mutex for the map itself.
class RenderWorkerBase {
 public:
  // The key of a walk that found its scene already active: it draws nothing.
  static constexpr int32_t kRefused = -1;

  // The scene-key guard held on the walking thread's stack for one walk: inserts the key, or logs the
  // recursion and keeps kRefused; removes its key when it goes.
  class RenderSection {
   public:
    RenderSection(RenderWorkerBase& worker, int32_t key);
    ~RenderSection();
    RenderSection(const RenderSection&) = delete;
    RenderSection& operator=(const RenderSection&) = delete;

    bool refused() const { return key_ == kRefused; }

   private:
    RenderWorkerBase& worker_;
    int32_t key_;
  };

  RenderWorkerBase() = default;
  virtual ~RenderWorkerBase() = default;
  RenderWorkerBase(const RenderWorkerBase&) = delete;
  RenderWorkerBase& operator=(const RenderWorkerBase&) = delete;

  // Clears the calling thread's set: every request does so before it walks.
  void clearActiveScenes();
  // The number of keys active on the calling thread.
  size_t activeSceneCount();

 private:
  std::mutex activeMutex_;
  std::unordered_map<std::thread::id, std::unordered_set<int32_t>> activeScenes_;
};

}  // namespace Render

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/RenderTaskType.h"
#include "system/Service.h"

namespace Edit {
class Object;
}

namespace Event {

// The commands that other threads send to the user-interface thread, with their payloads.
enum class EventCommandType : uint32_t {
  RenderFramePreview = 0,   // the frame number
  RenderFramePlayback = 1,  // the frame number
  RenderFrameOneOff = 2,    // the frame number
  RethrowException = 3,     // std::exception_ptr*, owned by the receiver
  ShowException = 4,        // std::exception_ptr*, owned by the receiver
  ShowError = 5,            // std::wstring*, owned by the receiver
  ClipboardImage = 6,       // std::vector<uint8_t>* holding a bitmap (System::Clipboard), owned by the receiver
  OutputFileEnd = 7,        // none
};

// The editor's notice board: listener lists through which the edit model, the player and the windows tell
// each other what changed, and the runner of the event commands. Lists are appended to and fired on the
// user-interface thread only; other threads post event commands instead.
class EventService {
 public:
  std::vector<std::function<void(int frame)>> currentFrameListeners;
  std::vector<std::function<void(int firstFrame, int frameCount)>> timelineRangeListeners;
  std::vector<std::function<void(std::shared_ptr<Edit::Object>& object)>> focusObjectListeners;
  std::vector<std::function<void(int section)>> settingSectionListeners;
  std::vector<std::function<void(int sceneId)>> currentSceneListeners;
  std::vector<std::function<void(Render::RenderTaskType kind, int frame)>> renderFrameListeners;
  std::vector<std::function<void(std::shared_ptr<Edit::Object>& object)>> objectUpdateListeners;
  std::vector<std::function<void()>> layerUpdateListeners;
  std::vector<std::function<void()>> selectObjectListeners;
  std::vector<std::function<void()>> bookmarkListeners;
  std::vector<std::function<void(bool playing)>> playStateListeners;
  std::vector<std::function<void()>> beforeLoopListeners;
  std::vector<std::function<void()>> afterLoopListeners;

  // The end of a file export (the output service installs it).
  std::function<void()> outputFileEndHandler;

  ~EventService();

  // Calls every element of a list in registration order.
  template <class... Listener, class... Args>
  static void fire(std::vector<std::function<void(Listener...)>>& list, Args&&... args) {
    for (auto& listener : list) listener(args...);
  }

  // Runs one event command on the user-interface thread and takes ownership of the payload of the types
  // that own one. Unknown types are logged as a warning and their payload is left alone.
  void processEventCommandMessage(uint32_t type, uintptr_t payload);

  // Posting, from any thread. The command runs on the loop's thread in posting order; a command that cannot
  // be delivered (no loop, no service by then) has its owned payload freed. False when it was not queued.
  static bool postEventCommand(uint32_t type, uintptr_t payload);
  static void postRenderFrame(Render::RenderTaskType kind, int frame);
  static bool postException(EventCommandType type, std::exception_ptr exception);
  static bool postError(std::wstring message);
  static void postClipboardImage(std::vector<uint8_t> bitmap);
  static void postOutputFileEnd();

  // Frees the payload of a command that will not run.
  static void discardPayload(uint32_t type, uintptr_t payload);
};

// The mix-in through which components reach the service.
class EventInstance : public System::ServiceRef<EventService> {
 public:
  EventService& eventService() const { return get(); }
};

}  // namespace Event

/*
 * Carries event commands from any thread to the user-interface thread and runs them there. Posting
 * wraps the type and payload in a PendingCommand, held by a shared pointer inside a message-loop
 * call. Delivery hands the payload to processEventCommandMessage, which takes ownership of heap
 * payloads and frees them. A command destroyed unrun passes its payload to discardPayload instead,
 * so an owned payload is freed once whichever way it goes.
 */
#include "system/EventService.h"

#include <stdexcept>

#include "system/Clipboard.h"
#include "system/ErrorReport.h"
#include "system/Log.h"
#include "system/MessageLoop.h"

namespace Event {
namespace {

// A posted command; whichever way it goes (run, or destroyed unrun) its owned payload is freed once.
class PendingCommand {
 public:
  PendingCommand(uint32_t type, uintptr_t payload) : type_(type), payload_(payload) {}
  ~PendingCommand() {
    // Reached when the call never ran or found no service; delivered_ is still false in both
    // cases.
    if (!delivered_) EventService::discardPayload(type_, payload_);
  }
  void deliver() {
    EventService* service = System::Service<EventService>::get();
    if (!service) return;
    // Set before processing, since processEventCommandMessage now owns the payload; if it throws,
    // the destructor does not free it a second time.
    delivered_ = true;
    service->processEventCommandMessage(type_, payload_);
  }

 private:
  uint32_t type_;
  uintptr_t payload_;
  bool delivered_ = false;
};

void showOwnedException(uintptr_t payload) {
  // Holding the exception_ptr in a unique_ptr frees it on every path, including when showing the
  // report throws.
  std::unique_ptr<std::exception_ptr> owned(reinterpret_cast<std::exception_ptr*>(payload));
  try {
    std::rethrow_exception(*owned);
  } catch (const std::exception& exception) {
    System::ErrorReport::showException(exception);
  } catch (...) {
    // An exception not derived from std::exception is shown under a fixed text.
    System::ErrorReport::showException(std::runtime_error("unknown exception."));
  }
}

}  // namespace

EventService::~EventService() {
  // The lists go from the last to the first, as members declared in this order would not.
  afterLoopListeners.clear();
  beforeLoopListeners.clear();
  playStateListeners.clear();
  bookmarkListeners.clear();
  selectObjectListeners.clear();
  layerUpdateListeners.clear();
  objectUpdateListeners.clear();
  renderFrameListeners.clear();
  currentSceneListeners.clear();
  settingSectionListeners.clear();
  focusObjectListeners.clear();
  timelineRangeListeners.clear();
  currentFrameListeners.clear();
}

void EventService::processEventCommandMessage(uint32_t type, uintptr_t payload) {
  switch (static_cast<EventCommandType>(type)) {
    case EventCommandType::RenderFramePreview:
    case EventCommandType::RenderFramePlayback:
    case EventCommandType::RenderFrameOneOff:
      // Command types 0 to 2 are the render task kinds less one; adding 1 here undoes the
      // subtraction in postRenderFrame.
      fire(renderFrameListeners, static_cast<Render::RenderTaskType>(type + 1), static_cast<int>(payload));
      return;
    case EventCommandType::RethrowException:
      // A failed background task is shown like any other failure and the editor goes on: one task's error
      // must not end the whole run. The worker has logged it already.
    case EventCommandType::ShowException:
      showOwnedException(payload);
      return;
    case EventCommandType::ShowError: {
      // Taken over by unique_ptr, so the string is freed after the box returns or when it throws.
      std::unique_ptr<std::wstring> message(reinterpret_cast<std::wstring*>(payload));
      System::ErrorReport::showError(*message);
      return;
    }
    case EventCommandType::ClipboardImage: {
      std::unique_ptr<std::vector<uint8_t>> bitmap(reinterpret_cast<std::vector<uint8_t>*>(payload));
      System::Clipboard::setImage(*bitmap);
      return;
    }
    case EventCommandType::OutputFileEnd:
      // With no handler installed, the end of an export passes unnoticed.
      if (outputFileEndHandler) outputFileEndHandler();
      return;
  }
  // Reached only for values outside the enumeration, since every listed case returns.
  System::Log::warn("Event::EventService::processEventCommandMessage", "unknown EventCommandType.");
}

void EventService::discardPayload(uint32_t type, uintptr_t payload) {
  // A zero payload owns nothing, whatever the type.
  if (payload == 0) return;
  switch (static_cast<EventCommandType>(type)) {
    case EventCommandType::RethrowException:
    case EventCommandType::ShowException:
      delete reinterpret_cast<std::exception_ptr*>(payload);
      return;
    case EventCommandType::ShowError:
      delete reinterpret_cast<std::wstring*>(payload);
      return;
    case EventCommandType::ClipboardImage:
      delete reinterpret_cast<std::vector<uint8_t>*>(payload);
      return;
    // Render commands and OutputFileEnd own no payload.
    default:
      return;
  }
}

bool EventService::postEventCommand(uint32_t type, uintptr_t payload) {
  // Copies of the queued call share one command; when the last copy is destroyed unrun, the
  // payload is discarded.
  auto command = std::make_shared<PendingCommand>(type, payload);
  return System::MessageLoop::postCall([command] { command->deliver(); });
}

void EventService::postRenderFrame(Render::RenderTaskType kind, int frame) {
  // The frame travels as its 32-bit pattern, so a negative frame such as -1 is read back as -1.
  postEventCommand(static_cast<uint32_t>(kind) - 1, static_cast<uintptr_t>(static_cast<uint32_t>(frame)));
}

bool EventService::postException(EventCommandType type, std::exception_ptr exception) {
  // The exception_ptr moves into a new heap copy that the command owns from here on, even when
  // posting fails.
  return postEventCommand(static_cast<uint32_t>(type),
                   reinterpret_cast<uintptr_t>(new std::exception_ptr(std::move(exception))));
}

bool EventService::postError(std::wstring message) {
  return postEventCommand(static_cast<uint32_t>(EventCommandType::ShowError),
                   reinterpret_cast<uintptr_t>(new std::wstring(std::move(message))));
}

void EventService::postClipboardImage(std::vector<uint8_t> bitmap) {
  postEventCommand(static_cast<uint32_t>(EventCommandType::ClipboardImage),
                   reinterpret_cast<uintptr_t>(new std::vector<uint8_t>(std::move(bitmap))));
}

void EventService::postOutputFileEnd() { postEventCommand(static_cast<uint32_t>(EventCommandType::OutputFileEnd), 0); }

}  // namespace Event

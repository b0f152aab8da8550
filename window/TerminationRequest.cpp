/*
 * Turns termination signals into a close of the main window. The handler only writes one byte to a
 * non-blocking pipe. The message loop waits on the pipe's read end and calls onPipe on the
 * user-interface thread, which asks the window service to close.
 */
#include "window/TerminationRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "system/Exception.h"
#include "system/Log.h"
#include "window/WindowService.h"

namespace Window {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> writeEnd{-1};

}  // namespace

TerminationRequest::TerminationRequest() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw System::Exception::fromLastError("CreatePipe", "Window::TerminationRequest::TerminationRequest");
  writeEnd.store(pipe_[1]);
  WindowService::require().addWaitHandle(
      pipe_[0], [this] { onPipe(); }, System::MessageLoop::Reset::Manual);
  struct sigaction action {};
  action.sa_handler = &TerminationRequest::onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationRequest::~TerminationRequest() {
  // The signal actions are restored and writeEnd is cleared before the pipe closes, so a late
  // signal never writes to a closed or reused descriptor.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  writeEnd.store(-1);
  if (WindowService* service = System::Service<WindowService>::get()) service->removeWaitHandle(pipe_[0]);
  close(pipe_[0]);
  close(pipe_[1]);
}

// errno is restored so the interrupted code sees its own value; a full pipe makes the write fail
// instead of block.
void TerminationRequest::onSignal(int) {
  const int saved = errno;
  const int fd = writeEnd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
  }
  errno = saved;
}

void TerminationRequest::onPipe() {
  char bytes[64];
  while (read(pipe_[0], bytes, sizeof(bytes)) > 0) {
  }
  if (closing_) return;  // a close confirmation is already open
  System::Log::info("Window::TerminationRequest::onPipe", "termination requested.");
  closing_ = true;
  // closeWindow may run a nested loop for the confirmation, where another signal can arrive. The
  // guard clears the flag when the call returns or throws.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  if (WindowService* service = System::Service<WindowService>::get()) service->closeWindow();
}

}  // namespace Window

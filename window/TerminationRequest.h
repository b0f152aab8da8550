#pragma once

#include <csignal>

namespace Window {

// While it exists, SIGTERM, SIGINT and SIGHUP ask the main window to close as the user's close button does (the
// close confirmation still asks), so the program shuts down in order and saves its settings instead of dying.
// The signal handler only writes to a pipe that the message loop waits on. Create it on the user-interface
// thread while the window service exists; the previous signal actions come back when it goes.
class TerminationRequest {
 public:
  TerminationRequest();
  ~TerminationRequest();
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

 private:
  static void onSignal(int signal);
  void onPipe();

  int pipe_[2] = {-1, -1};
  struct sigaction previous_[3];
  bool closing_ = false;
};

}  // namespace Window

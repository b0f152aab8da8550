#pragma once

#include <memory>
#include <string>
#include <vector>

#include "e2e/ChildProgram.h"
#include "e2e/ScreenShot.h"

struct xcb_connection_t;

namespace kvtest {

// A virtual X server (Xvfb) of its own for one test, on the first free display number, with one connection of
// the test's that reads the screen back. Ended when the object goes.
class XServer {
 public:
  static constexpr int kWidth = 1600;
  static constexpr int kHeight = 1000;

  // outputFile takes the server's messages.
  explicit XServer(const std::string& outputFile);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty when the server did not come up (why goes to the output file or error()).
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }
  // "DISPLAY=:n", for the programs started on it.
  std::string environment() const { return "DISPLAY=" + display_; }

  // The whole screen as it is now.
  ScreenShot capture() const;

  // A top-level window shown on the screen: where it is, and whether it is a tooltip (by the window type its
  // program gave it).
  struct ShownWindow {
    ScreenRect rect;
    bool tooltip = false;
  };
  // The top-level windows shown now, bottom to top (no window manager reparents them here).
  std::vector<ShownWindow> shownWindows() const;

  // Ends the server at once, as a display that goes away (the programs on it lose their connection); the test's
  // own connection is closed first.
  void kill();

 private:
  std::unique_ptr<ChildProgram> server_;
  xcb_connection_t* connection_ = nullptr;
  std::string display_;
  std::string error_;
};

}  // namespace kvtest

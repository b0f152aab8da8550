#pragma once

#include <string>
#include <vector>

namespace kvtest {

// What a user does with the mouse and the keyboard, sent to an X server as real input events (the X test
// extension, through the xdotool program). Positions are screen pixels. Every call returns whether the tool
// ran; the calls do not wait for the program under test to react.
class XInput {
 public:
  explicit XInput(std::string display) : display_(std::move(display)) {}

  bool move(int x, int y) const;
  bool click(int x, int y, int button = 1) const;
  bool press(int x, int y, int button = 1) const;
  bool release(int button = 1) const;
  // Press at from, move in steps (each a separate motion event), release at to.
  bool drag(int fromX, int fromY, int toX, int toY, int steps = 8, int button = 1) const;
  // A key or a chord in the tool's names: "Return", "ctrl+z", "alt+f".
  bool key(const std::string& keys) const;
  // Types the text as key presses.
  bool type(const std::string& text) const;

  // The window ids whose X class is the name, visible ones only (the newest last).
  std::vector<std::string> findWindows(const std::string& windowClass) const;
  // Gives a top-level window the input focus (which makes it active) and waits until it has it.
  bool focus(const std::string& window) const;
  // Moves and sizes a top-level window as a window manager would.
  bool place(const std::string& window, int x, int y, int width, int height) const;
  // The window's position and size on the screen; false when it is not there.
  bool geometry(const std::string& window, int& x, int& y, int& width, int& height) const;

 private:
  bool run(std::vector<std::string> args, std::string* output = nullptr) const;
  std::string display_;
};

}  // namespace kvtest

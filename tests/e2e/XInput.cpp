/*
 * Drives one X display by running xdotool with DISPLAY set to the stored name; every public call
 * goes through run, which puts the program name before the arguments and hands them with that
 * environment to runTool. The pointer calls build on move: click and press move first and stop if
 * the move fails, and drag presses, moves in steps and releases. Window calls either act with
 * --sync or parse the tool's text output: one window id per line for search, NAME=value lines for
 * geometry.
 */
#include "e2e/XInput.h"

#include <sstream>
#include <thread>

#include "support/MediaTool.h"

namespace kvtest {

// args is taken by value, so the program name goes in front without touching the caller's vector.
bool XInput::run(std::vector<std::string> args, std::string* output) const {
  args.insert(args.begin(), "xdotool");
  return runTool(args, {"DISPLAY=" + display_}, output);
}

bool XInput::move(int x, int y) const {
  // The tool's wait for the pointer to move never ends when the pointer is there already.
  std::string where;
  // Both lines must match in a row, as "X=40\nY=60\n" for (40, 60); if the query fails or the
  // pointer is elsewhere, the real move runs.
  if (run({"getmouselocation", "--shell"}, &where) &&
      where.find("X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n") != std::string::npos) {
    return true;
  }
  return run({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool XInput::click(int x, int y, int button) const {
  return move(x, y) && run({"click", std::to_string(button)});
}

bool XInput::press(int x, int y, int button) const {
  return move(x, y) && run({"mousedown", std::to_string(button)});
}

bool XInput::release(int button) const { return run({"mouseup", std::to_string(button)}); }

bool XInput::drag(int fromX, int fromY, int toX, int toY, int steps, int button) const {
  if (!press(fromX, fromY, button)) return false;
  for (int i = 1; i <= steps; ++i) {
    // A pause between steps lets the program see each motion as a user's hand gives it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Integer steps: from x 0 to 100 in 8 steps the first goes to 12 and the eighth to exactly
    // 100, so the last motion always lands on the target; with steps 0 or less there is no motion
    // and the release happens where the press did.
    if (!move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps)) return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return release(button);
}

bool XInput::key(const std::string& keys) const { return run({"key", "--clearmodifiers", keys}); }

bool XInput::type(const std::string& text) const { return run({"type", "--delay", "30", text}); }

std::vector<std::string> XInput::findWindows(const std::string& windowClass) const {
  std::string output;
  // The tool's result is not checked here: the ids are read from whatever output came back, and
  // blank lines are skipped.
  run({"search", "--onlyvisible", "--class", windowClass}, &output);
  std::vector<std::string> ids;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) ids.push_back(line);
  }
  return ids;
}

bool XInput::focus(const std::string& window) const { return run({"windowfocus", "--sync", window}); }

bool XInput::place(const std::string& window, int x, int y, int width, int height) const {
  // The size request runs only when the move succeeded.
  return run({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)}) &&
         run({"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
}

bool XInput::geometry(const std::string& window, int& x, int& y, int& width, int& height) const {
  std::string output;
  if (!run({"getwindowgeometry", "--shell", window}, &output)) return false;
  std::istringstream lines(output);
  // found counts the four wanted names; for output "X=10\nY=20\nWIDTH=300\nHEIGHT=200\nSCREEN=0"
  // it reaches 4, and SCREEN and lines without '=' are ignored.
  int found = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    // Each output is written as soon as its line is read, so on a false result some of x, y, width
    // and height may already have changed.
    if (name == "X") x = value, ++found;
    if (name == "Y") y = value, ++found;
    if (name == "WIDTH") width = value, ++found;
    if (name == "HEIGHT") height = value, ++found;
  }
  return found == 4;
}

}  // namespace kvtest

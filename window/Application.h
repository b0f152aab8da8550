#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Window {

// The editor's whole life on the user-interface thread: the platform objects, then every process-wide service
// and window in one fixed order, the first paint with "Initializing..." in the footer, the before-loop
// listeners, the message loop, the after-loop listeners, and the release of everything in the exact reverse
// order. The entry (window/main.cpp) is this and nothing else.
class Application {
 public:
  // Told "acquire <name>" after each service or window is made, "loop" when the message loop starts and
  // "release <name>" after each is released. What it throws counts as a failure at that point.
  using Observer = std::function<void(const std::string& event)>;
  static void setObserver(Observer observer);
  // Takes the place of the edit service's application-exception handler (the exception box when there is no
  // edit service) for an exception that escaped the message loop; empty restores it. Shutdown then runs as after
  // a normal end of the loop.
  static void setApplicationExceptionHandler(std::function<void(const std::exception&)> handler);

  // One service or window of the start-up order: made by acquire, given up by release.
  struct Stage {
    std::string name;
    std::function<void()> acquire;
    std::function<void()> release;
  };
  // The component windows and the menu bar, which live in the libraries above this one: made last, in the
  // given order, after every service, and released first.
  static void setComponentStages(std::vector<Stage> stages);

  // Runs start-up, the loop and shutdown. Returns 0 after a normal run; 1 when start-up failed (everything
  // acquired so far released in reverse order, the exception shown), when an exception ended the loop, or
  // when a release failed. A display that goes away ends the process where it stands, with status 1 and no
  // shutdown, once a modified project was kept as an exception backup and the log said why.
  static int run(int argc, char** argv);
};

}  // namespace Window

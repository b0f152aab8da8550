#pragma once

#include <functional>

namespace Platform {

// The process's Qt application object. Qt's painting of text and its image plug-ins need one; the window layer
// creates the real one at program start, and code that runs without it (tests, workers started before the
// window layer) calls ensure() first. Platform selection follows QT_QPA_PLATFORM.
class QtApplication {
 public:
  // Creates a QGuiApplication unless an application object exists already.
  static void ensure();
  // Creates the QApplication that widgets and message boxes need, with the device pixel ratio kept at 1 (the
  // system scales by its own settings). Call it first, before anything else made an application object; it
  // throws when a QGuiApplication already exists. argc and argv must outlive the application.
  static void ensureWidgets(int& argc, char** argv);
  static void ensureWidgets();
  // False when no window system can be reached: no platform named by QT_QPA_PLATFORM and neither an X display
  // nor a Wayland display in the environment (creating the application would abort the process).
  static bool displayAvailable();

  // The connection to the X display broke (its server ended, a remote display dropped). The toolkit's X11
  // platform then ends the process with exit() on the user-interface thread while every other thread still
  // runs, so the static destructors would pull the process-wide objects from under them. The handler runs
  // before that, on the user-interface thread, once; it is meant not to return (when it does, the toolkit's
  // exit follows). Empty removes it.
  static void setDisplayLostHandler(std::function<void()> handler);
};

}  // namespace Platform

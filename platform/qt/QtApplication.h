#pragma once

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
};

}  // namespace Platform

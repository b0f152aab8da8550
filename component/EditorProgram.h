#pragma once

namespace Component {

// The editor as its entry makes it: the effect registry's catalogue (the built-in classes and the script files),
// the preset colours that the colour tags of texts name, the component windows and the menu bar after the
// services, then the whole run of Window::Application. The program entry is this call alone, so a test that
// calls it starts exactly what a user starts.
int runEditor(int argc, char** argv);

}  // namespace Component

#pragma once

#include <vector>

#include "window/Application.h"

namespace Component {

// The component windows and the menu bar in the order the program builds them (the timeline first); each is one
// process-wide instance made by its stage and given up in the reverse order.
std::vector<Window::Application::Stage> componentStages();

}  // namespace Component

#pragma once

namespace Window {

// Gives the edit model the parts of the window framework it asks for: its questions and boxes, the footer
// message and the keyboard state. Called once the edit service exists.
void installEditHooks();

}  // namespace Window

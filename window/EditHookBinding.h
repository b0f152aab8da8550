#pragma once

namespace Window {

// Joins the edit model and the window framework once the edit service exists: the edit model gets its
// questions and boxes, the footer message, the keyboard and capture state and the key release it waits for, and
// closing the main window asks the edit service whether the unsaved changes may be discarded.
void installEditHooks();

}  // namespace Window

#pragma once

#include <utility>

#include "system/StructuredException.h"

namespace Plugin {

// Runs one plug-in function, its arguments bound in call, under the structured-exception guard. A processor
// exception raised while it runs becomes the system's structured-exception error naming field (the table
// field, e.g. "plugin.table.func_open") and place (the command's handler); building it logs the one-line form.
// The result is the call's own: an int, a pointer, or a bool where the bound call compares the plug-in's int
// with zero.
template <class F>
auto invokePluginFunction(const char* field, F&& call, const char* place) {
  return System::Exception::guardedCall(field, place, std::forward<F>(call));
}

}  // namespace Plugin

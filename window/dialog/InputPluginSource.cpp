/*
 * Holds the installed plug-in source in one file-local pointer, which current returns; it is null
 * until something is installed.
 */
#include "window/dialog/InputPluginSource.h"

namespace Dialog {
namespace {

InputPluginSource* installed = nullptr;

}  // namespace

void InputPluginSource::install(InputPluginSource* source) { installed = source; }

InputPluginSource* InputPluginSource::current() { return installed; }

}  // namespace Dialog

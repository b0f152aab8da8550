/*
 * Holds the one hook table of the process, made on first use.
 */
#include "edit/EditHooks.h"

namespace Edit {

EditHooks& EditHooks::get() {
  static EditHooks hooks;
  return hooks;
}

}  // namespace Edit

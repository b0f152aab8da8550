#pragma once

#include "plugin/ScriptService.h"
#include "system/Service.h"

namespace Plugin {

// The mix-in of script effects and script movements: a reference to the script service for the owner's
// lifetime. The service is acquired (with its languages) by the program entry before any script is registered.
class ScriptInstance {
 protected:
  System::ServiceRef<ScriptService> scriptService;
};

}  // namespace Plugin

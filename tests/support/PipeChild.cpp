/*
 * Starts a test child program from binDir(). If the start throws with "Exec format error" in its
 * message, it writes a qemu-i386 wrapper script under dataRoot() and starts that instead. Any
 * other exception propagates.
 */
#include "support/PipeChild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TestEnv.h"
#include "system/Text.h"

namespace kvtest {

bool startPipeChild(System::PipeProcess& process, const std::string& name, bool* launchedThroughEmulator) {
  std::string program = binDir() + "/" + name;
  if (access(program.c_str(), X_OK) != 0) return false;
  if (launchedThroughEmulator) *launchedThroughEmulator = false;
  try {
    process.start(System::utf8ToWide(program));
    return true;
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("Exec format error") == std::string::npos) throw;
  }
  // The failed start is cleaned up before the same process object is started again.
  process.terminate();
  // The kernel refused the format (ENOEXEC): go through the emulator.
  std::string wrapper = dataRoot() + "/" + name + ".qemu.sh";
  writeFile(wrapper, "#!/bin/sh\nexec qemu-i386 '" + program + "' \"$@\"\n");
  chmod(wrapper.c_str(), 0700);
  process.start(System::utf8ToWide(wrapper));
  if (launchedThroughEmulator) *launchedThroughEmulator = true;
  return true;
}

}  // namespace kvtest

#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "plugin/Pipe32Host.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"

// How the legacy host clients' tests start hosts: a host program named in a script is replaced by the scripted
// stand-in (tests/programs/ScriptedPipeHost.cpp) playing it; any other starts as the editor starts it, through
// qemu-i386 where the kernel refuses 32-bit programs and binfmt_misc has no emulator for them.
namespace kvtest::pipe32 {

class Hosts {
 public:
  Hosts() {
    Plugin::Pipe32Host::setStarter(
        [this](System::PipeProcess& process, const std::wstring& program) { start(process, program); });
  }
  ~Hosts() { Plugin::Pipe32Host::setStarter(nullptr); }
  Hosts(const Hosts&) = delete;
  Hosts& operator=(const Hosts&) = delete;

  // The host program of that name ("pipe32kvi", "pipe32kvo") plays these lines from its next start on.
  void script(const std::string& host, const std::string& lines) {
    const std::string path = folder() + "/" + host + ".script";
    writeFile(path, lines);
    std::filesystem::remove(path + ".out");
    scripts_[host] = path;
  }
  // What the scripted host has read so far, one record a line.
  std::string transcript(const std::string& host) const {
    auto found = scripts_.find(host);
    if (found == scripts_.end() || !std::filesystem::exists(found->second + ".out")) return {};
    return readFile(found->second + ".out");
  }

  // Whether the real hosts and the legacy test plug-ins are part of this build.
  static bool legacyBuilt() {
    for (const char* name : {"pipe32kvi", "pipe32kvo", "legacy/kv_test_legacy.kvi", "legacy/kv_test_legacy.kvo"})
      if (!std::filesystem::exists(binDir() + "/" + name)) return false;
    return true;
  }
  // Copies a legacy test plug-in into %Plugin% under the name given.
  static void installLegacy(const std::string& library, const std::string& name) {
    const std::string folder = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%"));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(binDir() + "/legacy/" + library, folder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  int started = 0;

 private:
  static std::string folder() { return System::wideToUtf8(System::FileName::getExpandedPath(L"%AppData%")); }

  // A shell script that runs the program with the given arguments before the host's own.
  static std::string wrapper(const std::string& name, const std::string& command) {
    const std::string path = folder() + "/" + name + ".sh";
    writeFile(path, "#!/bin/sh\nexec " + command + " \"$@\"\n");
    chmod(path.c_str(), 0700);
    return path;
  }

  void start(System::PipeProcess& process, const std::wstring& program) {
    const std::string path = System::wideToUtf8(program);
    const std::string name = path.substr(path.rfind('/') + 1);
    ++started;
    if (auto found = scripts_.find(name); found != scripts_.end()) {
      process.start(System::utf8ToWide(
          wrapper(name, "'" + binDir() + "/kv_scripted_pipe_host' '" + found->second + "'")));
      return;
    }
    try {
      process.start(program);
      return;
    } catch (const std::exception& e) {
      if (std::string(e.what()).find("Exec format error") == std::string::npos) throw;
    }
    process.terminate();
    process.start(System::utf8ToWide(wrapper(name + ".qemu", "qemu-i386 '" + path + "'")));
  }

  std::map<std::string, std::string> scripts_;
};

// The load reply of a scripted host: the given flags, the name "Fake", a filter for "*.fk" and the information.
inline std::string loadReply(uint32_t flags) {
  return "expect 1\nstring\nsend " + std::to_string(flags) +
         "\nsendstring Fake\nsendstring Fake (*.fk)\\0*.fk\\0\nsendstring about fake\n";
}

}  // namespace kvtest::pipe32

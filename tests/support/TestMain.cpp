#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TestEnv.h"
#include "system/FileName.h"

namespace {

// Each test starts in a data folder of its own (%AppData%), so no test sees another's files, whether ctest runs
// the cases one per process or the program runs them all.
class FreshDataFolder : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshDataFolder(std::string base) : base_(std::move(base)) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    std::string pattern = base_ + "/appdataXXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    setenv("KORVANE2_APPDATA", folder_.c_str(), 1);
    kvtest::writeTestSystemSettings(folder_);
    System::FileName::resetVariableListForTest();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (folder_.empty() || getenv("KORVANE2_KEEP_TEST_DATA")) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }

 private:
  std::string base_;
  std::string folder_;
};

}  // namespace

#ifdef KV_SANITIZE_SUPPRESSIONS
// The sanitizer build's options, built into every test program so that ctest's discovery runs and a program run
// by hand behave as the CI run does; variables set in the environment come first. main's object file always
// links, so these definitions replace the run time's defaults.
#ifdef KV_SANITIZE_THREAD
// Every report is printed (with both stacks of a lock-order cycle) and the exit status then fails.
extern "C" const char* __tsan_default_options() {
  return "suppressions=" KV_SANITIZE_SUPPRESSIONS ":print_suppressions=0:second_deadlock_stack=1";
}
#else
// The leak check does not follow the thread-local blocks of modules opened at run time (LuaJIT's): this run time
// takes such a block that happens to start 16 bytes into a page for one of an old C library, with a header before
// it, reads its place and size from the bytes there, and its leak check crashes on them at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KV_SANITIZE_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
#endif

namespace {

// The Vulkan loader unloads the software driver when the last instance goes, and the blocks the driver keeps for
// itself until the process ends are then reported with frames of no module, which no suppression can name. Held
// loaded, its frames keep their library and the driver's entry in leak.supp covers them.
void keepTheSoftwareDriverLoaded() { dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE); }

}  // namespace
#endif

// Every test program runs headless (offscreen Qt, dummy SDL audio); variables already set win.
int main(int argc, char** argv) {
#ifdef KV_SANITIZE_SUPPRESSIONS
  keepTheSoftwareDriverLoaded();
#endif
  ::testing::InitGoogleTest(&argc, argv);
  std::string base = getenv("KORVANE2_TEST_ROOT") ? getenv("KORVANE2_TEST_ROOT") : KV_TEST_ROOT;
  std::filesystem::create_directories(base);
  setenv("KORVANE2_TEST_ROOT", base.c_str(), 0);
  setenv("KORVANE2_BIN_DIR", KV_BIN_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string runtime = base + "/runtime";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder(base));
  return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

// Every test program runs headless (offscreen Qt, dummy SDL audio) and starts in a data folder of its own
// (%AppData%), so no test touches the user's data or another test's files. Variables already set win.
int main(int argc, char** argv) {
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

  std::string pattern = base + "/appdataXXXXXX";
  bool own = mkdtemp(pattern.data()) != nullptr;
  if (own) setenv("KORVANE2_APPDATA", pattern.c_str(), 1);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  if (own && !getenv("KORVANE2_KEEP_TEST_DATA")) std::filesystem::remove_all(pattern, ignored);
  return result;
}

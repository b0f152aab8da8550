/*
 * Gives tests their file environment: fresh temporary folders under a test root, paths taken from
 * environment variables, an optional settings file, whole-file reading and writing, and
 * reproducible random bytes.
 */
#include "support/TestEnv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "system/Text.h"

namespace kvtest {
namespace {

std::string testRoot() {
  const char* root = std::getenv("KORVANE2_TEST_ROOT");
  // An empty variable counts as unset, and the root then falls back to the system temporary
  // folder.
  std::string path = root && *root ? root : std::filesystem::temp_directory_path().string() + "/korvane2-tests";
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = testRoot() + "/tmpXXXXXX";
  // mkdtemp fills in the XXXXXX in place, so pattern becomes the path of the created folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::wstring TempDir::wpath() const { return System::utf8ToWide(path_); }
std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string binDir() {
  const char* dir = std::getenv("KORVANE2_BIN_DIR");
  return dir ? dir : "";
}

std::string dataRoot() {
  const char* dir = std::getenv("KORVANE2_APPDATA");
  return dir ? dir : "";
}

int testPixelFormat() {
  const char* value = std::getenv("KV_TEST_PIXEL_FORMAT");
  // Text that atoi cannot read gives 0, the same as an unset variable, so no settings file is
  // written.
  return value && *value ? std::atoi(value) : 0;
}

void writeTestSystemSettings(const std::string& dataFolder) {
  const int format = testPixelFormat();
  if (format == 0) return;
  writeFile(dataFolder + "/system.conf", "[Config]\nPixelFormat=" + std::to_string(format) + "\n");
}

std::string readFile(const std::string& path) {
  // A missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string randomBytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  // std::mt19937 is fully specified, so a given seed yields the same bytes on every platform.
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

}  // namespace kvtest

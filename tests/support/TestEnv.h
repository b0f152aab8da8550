#pragma once

#include <cstddef>
#include <string>

namespace kvtest {

// A fresh folder under the test root, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::wstring wpath() const;
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Folder holding the built programs (%AppInstall% of the editor).
std::string binDir();
// The data root that the test program was started with (KORVANE2_APPDATA).
std::string dataRoot();

// The working format the picture suites run in: KV_TEST_PIXEL_FORMAT (28, the 8-bit one) when set, else 0 (the
// product's default, as no system.conf gives it).
int testPixelFormat();
// Gives a fresh data folder the system.conf a user choosing that working format would have; nothing when the
// variable is unset, so the default runs see no settings file at all.
void writeTestSystemSettings(const std::string& dataFolder);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The same bytes for the same seed: a file of no format at all.
std::string randomBytes(size_t count, unsigned seed = 1);

}  // namespace kvtest

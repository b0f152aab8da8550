/*
 * Keys cached file facts by what stat reports.
 */
#include "platform/av/AvFileStore.h"

#include <sys/stat.h>

namespace Platform {

std::string fileIdentity(const std::string& path) {
  struct stat info{};
  // Empty on failure, so FileStore neither keeps nor shares the facts.
  if (::stat(path.c_str(), &info) != 0) return {};
  // A file rewritten in place changes its size or modification time, and so its key.
  return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) + ':' +
         std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace Platform

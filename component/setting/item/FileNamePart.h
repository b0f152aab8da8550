#pragma once

#include <string>

namespace Component {

// What a file item's control shows of a path: the text after its last folder separator ("/", or "\" of paths
// written on another system), the whole path when it has none.
inline std::wstring fileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace Component

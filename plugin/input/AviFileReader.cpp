/*
 * Registers the AVI reader with its name, file filter and video and audio flags, and opens each
 * path as a new AviFileInput, empty when that open fails.
 */
#include "plugin/input/AviFileReader.h"

#include <iterator>

#include "plugin/input/AviFileInput.h"

namespace Plugin {
namespace {

const wchar_t kFilter[] = L"AviFile (*.avi)\0*.avi\0";

}  // namespace

AviFileReader::AviFileReader()
    : InputPlugin(L"AVI/AVI2 File Reader", std::wstring(kFilter, std::size(kFilter)), L"", kVideo | kAudio) {}

std::shared_ptr<InputFile> AviFileReader::open(const std::wstring& path) {
  auto file = std::make_shared<AviFileInput>();
  if (!file->open(path)) return {};
  return file;
}

}  // namespace Plugin

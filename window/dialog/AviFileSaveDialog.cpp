/*
 * Builds two list boxes from fixed video and audio type names and maps the confirmed selections
 * back to those names. The lists are function-local statics, so the names shown and the names
 * returned always come from the same vectors.
 */
#include "window/dialog/AviFileSaveDialog.h"

#include "window/dialog/DialogItemListBox.h"

namespace Dialog {

const std::vector<std::wstring>& AviFileSaveDialog::videoTypes() {
  static const std::vector<std::wstring> types = {L"RGB24bit", L"RGBA32bit", L"YUY2"};
  return types;
}

const std::vector<std::wstring>& AviFileSaveDialog::audioTypes() {
  static const std::vector<std::wstring> types = {L"PCM16bit", L"PCM(float)32bit"};
  return types;
}

bool AviFileSaveDialog::show(Platform::WindowHandle* owner, std::wstring& videoType, std::wstring& audioType) {
  DialogItemListBox* video = addItemListBox(L"Video", 0);
  for (const std::wstring& type : videoTypes()) video->addItem(type);
  // A name that is not in the list leaves the index at 0, which is the first entry.
  video->selectItem(videoType);
  DialogItemListBox* audio = addItemListBox(L"Audio", 0);
  for (const std::wstring& type : audioTypes()) audio->addItem(type);
  audio->selectItem(audioType);
  // On cancel both names are returned unchanged.
  if (!create(0, owner)) return false;
  videoType = videoTypes()[static_cast<size_t>(video->index)];
  audioType = audioTypes()[static_cast<size_t>(audio->index)];
  return true;
}

}  // namespace Dialog

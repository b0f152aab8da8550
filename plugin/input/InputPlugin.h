#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/Config.h"

namespace Plugin {

class InputFile;

// The base of every input plug-in (the built-in readers, native and legacy plug-ins): its name, file filter,
// information text and flags, and its settings "Input.<name>": "priority" (the order in which the input service
// tries plug-ins) and "ext" (the extensions it serves; empty: those of its filter).
class InputPlugin {
 public:
  enum Flag : uint32_t { kVideo = 1, kAudio = 2, kSetting = 4, kImage = 8 };

  InputPlugin();
  InputPlugin(std::wstring name, std::wstring filter, std::wstring information, uint32_t flags);
  virtual ~InputPlugin();
  InputPlugin(const InputPlugin&) = delete;
  InputPlugin& operator=(const InputPlugin&) = delete;

  // The opened file, or empty when this plug-in cannot open it. May throw (a crash inside a plug-in).
  virtual std::shared_ptr<InputFile> open(const std::wstring& path) = 0;
  // The plug-in's settings dialog over the owner window (a native window id); the base has none and throws
  // "not implement.".
  virtual void showSetting(void* ownerWindow);

  // The "ext" setting split at every ",", or, when it is empty, the extensions of the file filter.
  std::vector<std::wstring> getExtList() const;
  // What files of the lower-case extension hold when this plug-in opens them (kVideo, kAudio); the base answers
  // with the plug-in's own flags. The file-dialog filters list an extension under the media it names here.
  virtual uint32_t getExtMedia(const std::wstring& extension) const;
  // Stores the extensions typed in the input plug-in dialog; an empty text, or the filter's own extensions
  // joined with ",", stores the empty string.
  void setExtList(const std::wstring& text);
  // Sets the default priority to the registration index, names the section and loads it; from then on the
  // section is written back when the plug-in goes.
  void loadConfig(int32_t index);
  // One pair of a filter: "label (patterns)", a NUL, the patterns ("*.jpg;*.jpeg"), a NUL. A filter is its pairs
  // followed by one more NUL.
  static std::wstring filterEntry(const wchar_t* label, const std::wstring& patterns);

  std::wstring name;
  std::wstring filter;  // pairs of label and patterns, each ended by a NUL, the list by another NUL
  std::wstring information;
  uint32_t flags = 0;
  std::string section;
  int32_t priority = 0;
  std::wstring ext;

 private:
  System::Config config_{nullptr};
  System::Config::Int priorityParameter_{config_, "priority", &priority, 0};
  System::Config::String extParameter_{config_, "ext", &ext, L""};
  std::unique_ptr<System::Config::AutoSave> autoSave_;
};

}  // namespace Plugin

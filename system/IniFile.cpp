/*
 * Reads ini text into ordered maps of sections and keys, converts stored values on request, and
 * writes them back. loadFile splits the bytes into lines, opens a section at each "[name]" and
 * adds each "key=value" line to the current section. The accessors of VALUE convert the text and,
 * on failure, throw with a location found by searching the store for the value's address. Save
 * turns the whole store into text and replaces the file with it in one call.
 */
#include "system/IniFile.h"

#include <algorithm>
#include <exception>

#include "system/Color.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace System {
namespace {

// Shared empty objects returned for a missing section or key, so callers always get a reference;
// kEmptyValue has no store and gives no location.
const std::string kEmptyName;
const IniFile::KeyMap kEmptyKeys;
const IniFile::VALUE kEmptyValue;

// A text value decoded by its length. A NUL cannot be part of a text that is shown or passed on as a C string: it
// is dropped rather than left to cut the text wherever it is used, and a value of nothing else is empty.
std::wstring decodeText(const std::string& text) {
  std::wstring value = utf8ToWide(text);
  value.erase(std::remove(value.begin(), value.end(), L'\0'), value.end());
  return value;
}

// "file=<path>(line N) section=<name> key=<key>", each part only when known.
std::wstring locationText(const std::wstring& path, int32_t line, const std::string* section, const std::string* key) {
  std::wstring out;
  if (!path.empty()) {
    out = L"file=" + path;
    if (line) out += format(L"(line %d)", line);
  }
  if (section && key) out += L" section=" + utf8ToWide(*section) + L" key=" + utf8ToWide(*key);
  return out;
}

[[noreturn]] void fail(const IniFile::VALUE& value, const char* place, const char* message) {
  std::wstring note = value.getErrorText();
  throw Exception::fromFormat(place, message, L"%s", note.c_str());
}

}  // namespace

// ---- values

int IniFile::VALUE::toInt() const {
  int value = 0;
  // An empty text counts as undefined and throws like a malformed one.
  if (text.empty() || !parseInt(text, value))
    fail(*this, "System::IniFile::VALUE::toInt", "ini file parameter invalid format(int) or undefined.");
  return value;
}

int IniFile::VALUE::toInt(int defaultValue) const {
  // Only an empty text takes the default; a present but malformed value still throws.
  if (text.empty()) return defaultValue;
  int value = 0;
  if (!parseInt(text, value)) fail(*this, "System::IniFile::VALUE::toInt", "ini file parameter invalid format(int).");
  return value;
}

float IniFile::VALUE::toFloat() const {
  float value = 0;
  if (text.empty() || !parseFloat(text, value))
    fail(*this, "System::IniFile::VALUE::toFloat", "ini file parameter invalid format(float) or undefined.");
  return value;
}

std::wstring IniFile::VALUE::toString() const {
  std::wstring value = decodeText(text);
  // A text made only of NULs decodes to empty and so counts as undefined.
  if (value.empty())
    fail(*this, "System::IniFile::VALUE::toString", "ini file parameter invalid format(UTF8) or undefined.");
  return value;
}

std::wstring IniFile::VALUE::toString(const std::wstring& defaultValue) const {
  std::wstring value = decodeText(text);
  return value.empty() ? defaultValue : value;
}

std::array<float, 4> IniFile::VALUE::toRGBA() const {
  ColorRGBA color;
  try {
    color = System::toRGBA(text);
  } catch (const std::exception&) {
    // The conversion's own error is replaced by one that names the value's location.
    fail(*this, "System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB) or undefined.");
  }
  return {color.r, color.g, color.b, color.a};
}

std::vector<IniFile::VALUE> IniFile::VALUE::split(const char* separators) const {
  std::vector<VALUE> items;
  size_t position = 0;
  for (;;) {
    // For example, "a,,b" split at "," gives "a", "", "b", and a text without a separator gives
    // itself. A null separators string matches nothing. Each item keeps this value as parent and
    // the same line, so its errors name the key it came from.
    size_t found = text.find_first_of(separators ? separators : "", position);
    items.push_back({text.substr(position, found == std::string::npos ? std::string::npos : found - position), store,
                     this, line});
    if (found == std::string::npos) return items;
    position = found + 1;
  }
}

std::wstring IniFile::VALUE::getErrorText(int32_t lineOverride) const {
  if (!store) return {};
  try {
    const int32_t shown = lineOverride ? lineOverride : line;
    // A split item is not held in the maps, so its parent is looked up instead; the search is
    // linear over every key of the store.
    const VALUE* held = parent ? parent : this;
    for (const auto& [sectionName, keys] : store->sections_) {
      for (const auto& [key, value] : keys) {
        if (&value == held) return locationText(store->path_, shown, &sectionName, &key);
      }
    }
    return locationText(store->path_, shown, nullptr, nullptr);
  } catch (const std::exception&) {
    return {};
  }
}

// ---- sections

const IniFile::VALUE& IniFile::SectionRef::findValue(const std::string& key) const {
  const VALUE* value = keys_->find(key);
  return value ? *value : kEmptyValue;
}

const IniFile::VALUE& IniFile::SectionRef::getValue(const std::string& key) const {
  const VALUE* value = keys_->find(key);
  if (!value) {
    std::wstring note = getErrorText(key);
    throw Exception::fromFormat("System::IniFile::SectionRef::getValue", "ini file parameter undefined.", L"%s",
                                note.c_str());
  }
  return *value;
}

std::wstring IniFile::SectionRef::getErrorText(const std::string& key) const {
  return L" section=" + utf8ToWide(*name_) + L" key=" + utf8ToWide(key);
}

// ---- store

IniFile::~IniFile() {
  if (!saveOnDestroy) return;
  // save can throw, and an exception must not leave a destructor, so it is caught here.
  try {
    save();
  } catch (const std::exception&) {
    // logged by the exception builder
  }
}

IniFile::SectionRef IniFile::getSection(const std::string& name) const {
  // The reference points into the map's deque, so it stays valid while entries are added and until
  // the store is cleared.
  if (const auto* entry = sections_.findEntry(name)) return SectionRef(&entry->first, &entry->second);
  return SectionRef(&kEmptyName, &kEmptyKeys);
}

IniFile::SectionRef IniFile::getSection(const std::string& name, int index) const {
  char composed[64];
  // A name "layer" and index 2 give "layer.2"; a composed name longer than 63 bytes is cut by the
  // buffer.
  formatInto(composed, sizeof(composed), "%s.%d", name.c_str(), index);
  return getSection(std::string(composed));
}

IniFile::VALUE& IniFile::getValue(const std::string& section, const std::string& key) {
  KeyMap& keys = createSection(section);
  // emplace keeps an existing value, so an empty value is added only when the key is missing.
  return keys.emplace(key, VALUE{"", this, nullptr, 0}).first->second;
}

IniFile::KeyMap& IniFile::createSection(const std::string& name) { return sections_.emplace(name, KeyMap()).first->second; }

void IniFile::loadFile(const std::wstring& path, bool merge, bool ansi) {
  std::wstring expanded = FileName::getExpandedPath(path);
  // Only a primary load replaces the remembered path and clears the store; a merge leaves both as
  // they are.
  if (!merge) {
    path_ = expanded;
    clear();
  }
  std::string bytes;
  {
    // Reading opens regular files only: a device or a pipe named as a configuration file reads as missing.
    File file;
    if (!file.tryOpen(expanded, File::kRead)) return;
    try {
      bytes = file.readToEnd();
    } catch (const std::exception&) {
      return;  // unreadable: nothing is read (the builder logged the reason)
    }
  }

  KeyMap* current = nullptr;
  const std::string* currentName = nullptr;
  bool currentNamed = false;
  int32_t lineNumber = 0;
  for (size_t position = 0; position < bytes.size();) {
    // Lines end at '\n'. The line number counts every line, blank and comment lines included, so
    // warnings match the file.
    size_t end = bytes.find('\n', position);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // A ';' starts a comment only as the first character of a line.
    if (line.empty() || line[0] == ';') continue;
    if (ansi) line = wideToUtf8(ansiToWide(line));

    // The test comes after the trailing line ends are removed and the ANSI conversion is done, so
    // the ']' must be the last character that remains.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string name = line.substr(1, line.size() - 2);
      auto* entry = sections_.emplace(name, KeyMap()).first;
      current = &entry->second;
      currentName = &entry->first;
      // An empty "[]" header still opens a section, but its key lines are rejected as illegal, as
      // are lines that come before any header.
      currentNamed = !name.empty();
      continue;
    }
    size_t equal = line.find('=');
    if (equal == std::string::npos || !currentNamed) {
      Log::warn("System::IniFile::loadFile", L"ini file line illegal format. file=%s(line %d)", path.c_str(), lineNumber);
      continue;
    }
    // Nothing is trimmed, so "a = b" stores the key "a " and the value " b". In both modes an
    // existing key keeps its first value; only a primary load warns about it.
    auto [entry, added] = current->emplace(line.substr(0, equal), VALUE{line.substr(equal + 1), this, nullptr, lineNumber});
    if (!added && !merge) {
      // The section and key are at hand: the text costs the same however large the store is.
      std::wstring note = locationText(path_, lineNumber, currentName, &entry->first);
      Log::warn("System::IniFile::loadFile", L"ini file parameter duplicate key? %s", note.c_str());
    }
  }
  Log::verbose("System::IniFile::loadFile", L"load ini file : %s (section=%d)", expanded.c_str(),
               static_cast<int>(sections_.size()));
}

// ---- writing

IniFile::Save::Save(IniFile& store, const std::wstring& path) {
  Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
  std::string bytes;
  for (const auto& [name, keys] : store.sections_) {
    // Sections and keys are written in the order they were first added; a section without keys is
    // still written as its header.
    bytes += "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) bytes += line(key, value.text);
  }
  File::replaceContents(path, bytes.data(), bytes.size());
}

void IniFile::Save::writeValue(File& file, const std::string& key, const std::wstring& value) {
  const std::string text = line(key, wideToUtf8(value));
  file.write(text.data(), text.size());
}

std::string IniFile::Save::line(const std::string& key, const std::string& utf8Value) {
  std::string text = key + "=" + utf8Value;
  // The scan starts after the '=', so only line breaks in the value become blanks.
  for (size_t i = key.size() + 1; i < text.size(); ++i)
    if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
  return text + "\r\n";
}

}  // namespace System

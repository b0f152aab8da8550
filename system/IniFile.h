#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/File.h"

namespace System {

// The reader, in-memory model and writer of the system's ini text: "[section]" headers and "key=value" lines,
// UTF-8 without a byte-order mark, CR LF written. Nothing is trimmed; the first '=' splits; a key seen twice keeps
// its first value. Values stay text until a typed accessor converts them; the accessors throw one error form
// that names the file, line, section and key.
class IniFile {
 public:
  // A map that iterates in insertion order and never moves its elements (references stay valid until clear).
  template <class V>
  class OrderedMap {
   public:
    using Entry = std::pair<const std::string, V>;
    const Entry* findEntry(const std::string& key) const {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : it->second;
    }
    V* find(const std::string& key) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* find(const std::string& key) const {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &it->second->second;
    }
    // The element of key, added with value when missing; second is true when it was added.
    std::pair<Entry*, bool> emplace(const std::string& key, V value) {
      auto it = index_.find(key);
      if (it != index_.end()) return {it->second, false};
      Entry& entry = entries_.emplace_back(key, std::move(value));
      index_.emplace(std::string_view(entry.first), &entry);
      return {&entry, true};
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
      index_.clear();
      entries_.clear();
    }
    void reserve(size_t n) { index_.reserve(n); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

   private:
    std::deque<Entry> entries_;
    std::unordered_map<std::string_view, Entry*> index_;
  };

  // One value: its UTF-8 text exactly as read, the store it belongs to, the value it was split from, and the
  // 1-based file line that defined it (0 for a value made in memory).
  struct VALUE {
    std::string text;
    IniFile* store = nullptr;
    const VALUE* parent = nullptr;
    int32_t line = 0;

    int toInt() const;
    int toInt(int defaultValue) const;
    float toFloat() const;
    std::wstring toString() const;
    std::wstring toString(const std::wstring& defaultValue) const;
    // Six or eight hexadecimal digits (RRGGBB or RRGGBBAA) between optional blanks, as red, green, blue and alpha
    // in 0..1 (alpha 1 for six digits).
    std::array<float, 4> toRGBA() const;
    // The texts between the separator bytes, empty items included; always at least one item.
    std::vector<VALUE> split(const char* separators) const;
    // "file=<path>(line N) section=<name> key=<key>", as far as known; line 0 uses the value's own line.
    std::wstring getErrorText(int32_t line = 0) const;
  };

  using KeyMap = OrderedMap<VALUE>;
  using SectionMap = OrderedMap<KeyMap>;

  // A read-only reference to one section; a missing section reads as an empty one.
  class SectionRef {
   public:
    SectionRef(const std::string* name, const KeyMap* keys) : name_(name), keys_(keys) {}
    const std::string& name() const { return *name_; }
    const KeyMap& keys() const { return *keys_; }
    // The stored value, or an empty value that belongs to no store.
    const VALUE& findValue(const std::string& key) const;
    // The stored value; a missing key throws "ini file parameter undefined.".
    const VALUE& getValue(const std::string& key) const;
    // " section=<name> key=<key>"
    std::wstring getErrorText(const std::string& key) const;

   private:
    const std::string* name_;
    const KeyMap* keys_;
  };

  // Writes a whole store. The file is replaced atomically: a failed save leaves the previous file whole.
  class Save {
   public:
    Save(IniFile& store, const std::wstring& path);
    // For writers of their own sections: key, "=", the value in UTF-8 and CR LF.
    static void writeValue(File& file, const std::string& key, const std::wstring& value);
    // One "key=value" line with its CR LF. A line break inside the value (a Linux file name may hold one)
    // becomes a blank: written as it is, it would end the line and the rest would be read as other keys.
    static std::string line(const std::string& key, const std::string& utf8Value);
  };

  IniFile() = default;
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Reads a file (path variables expanded). A primary load (merge false) first clears the store and remembers
  // the path; a merge load only adds sections and keys the store lacks. With ansi the lines are read in the ANSI
  // code page. A missing or unreadable file reads as empty; illegal lines and duplicate keys are warnings.
  void loadFile(const std::wstring& path, bool merge = false, bool ansi = false);
  // Saves to the remembered path.
  void save() { Save(*this, path_); }

  SectionRef getSection(const std::string& name) const;
  // The section "<name>.<index>".
  SectionRef getSection(const std::string& name, int index) const;
  // The creating read: the section and the key are added (the value empty) when missing.
  VALUE& getValue(const std::string& section, const std::string& key);
  KeyMap& createSection(const std::string& name);
  bool hasSection(const std::string& name) const { return sections_.find(name) != nullptr; }
  void clear() { sections_.clear(); }

  const SectionMap& sections() const { return sections_; }
  const std::wstring& getPath() const { return path_; }
  void setPath(const std::wstring& path) { path_ = path; }
  // When set, destruction saves the store to its path (a failure is logged and dropped).
  bool saveOnDestroy = false;

 private:
  SectionMap sections_;
  std::wstring path_;
};

}  // namespace System

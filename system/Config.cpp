/*
 * Binds groups of settings to one shared, reference-counted ini store. Each Parameter registers
 * itself in its group's list when constructed. load and save walk that list, converting each bound
 * variable to and from UTF-8 text, and AutoSave writes its group back when destroyed. The store
 * lives in a mutex-guarded holder: acquireMainStore creates it on the first reference and
 * releaseMainStore deletes it on the last.
 */
#include "system/Config.h"

#include <exception>
#include <mutex>
#include <utility>

#include "system/Format.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace System {
namespace {

struct MainStoreHolder {
  std::mutex mutex;
  IniFile* store = nullptr;
  int references = 0;
};

// A function-local static, so the holder is built on first use, whatever order static groups are
// constructed in.
MainStoreHolder& holder() {
  static MainStoreHolder value;
  return value;
}

// A new reference to the main store when it exists, else null.
IniFile* acquireExisting() {
  std::lock_guard<std::mutex> lock(holder().mutex);
  if (!holder().store) return nullptr;
  ++holder().references;
  return holder().store;
}

}  // namespace

// Registration keeps declaration order, so load and save visit the keys in the order the
// parameters were declared; the group must already be constructed.
Config::Parameter::Parameter(Config& group, const char* key) : key(key) { group.parameters.push_back(this); }

Config::Int::Int(Config& group, const char* key, int* target, int defaultValue)
    : Parameter(group, key), Value<int>{target, defaultValue} {}

void Config::Int::fromString(const std::string& text) {
  if (!parseInt(text, *target)) reset();
}

void Config::Int::toString(std::string& out) { out = std::to_string(*target); }

Config::Float::Float(Config& group, const char* key, float* target, float defaultValue)
    : Parameter(group, key), Value<float>{target, defaultValue} {}

void Config::Float::fromString(const std::string& text) {
  if (!parseFloat(text, *target)) reset();
}

void Config::Float::toString(std::string& out) { out = format("%f", static_cast<double>(*target)); }

Config::String::String(Config& group, const char* key, std::wstring* target, std::wstring defaultValue)
    : Parameter(group, key), Value<std::wstring>{target, std::move(defaultValue)} {}

// This conversion has no parse failure, so a String takes its default on load only when its key is
// missing or the conversion throws.
void Config::String::fromString(const std::string& text) { *target = utf8ToWide(text); }

void Config::String::toString(std::string& out) { out = wideToUtf8(*target); }

Config::AutoSave::AutoSave(Config& group) : group_(&group), store_(acquireExisting()) {}

Config::AutoSave::~AutoSave() {
  if (!store_) return;
  try {
    group_->save(*store_);
  } catch (const std::exception&) {
    // only lack of memory gets here; the values are lost, the store is still released
  }
  // Released even after a failed save, so the reference taken in the constructor is always
  // returned.
  releaseMainStore();
}

void Config::load(IniFile& store) {
  if (!section) return;
  // A missing section reads as an empty one: every parameter takes its default.
  const IniFile::KeyMap& keys = store.getSection(section).keys();
  for (Parameter* parameter : parameters) {
    try {
      // An exception from lookup or conversion resets only this parameter; the rest still load.
      const IniFile::VALUE* value = keys.find(parameter->key);
      if (value)
        parameter->fromString(value->text);
      else
        parameter->reset();
    } catch (const std::exception&) {
      parameter->reset();
    }
  }
}

void Config::load() {
  if (IniFile* store = mainStore()) {
    load(*store);
    return;
  }
  for (Parameter* parameter : parameters) parameter->reset();
}

void Config::save(IniFile& store) const {
  if (!section) return;
  IniFile::KeyMap& keys = store.createSection(section);
  for (Parameter* parameter : parameters) {
    // emplace keeps an existing entry for the key, so only its text is overwritten and the rest of
    // that entry survives.
    IniFile::VALUE& value = keys.emplace(parameter->key, IniFile::VALUE{"", &store, nullptr, 0}).first->second;
    parameter->toString(value.text);
  }
}

IniFile* Config::mainStore() {
  std::lock_guard<std::mutex> lock(holder().mutex);
  return holder().store;
}

IniFile& Config::acquireMainStore() {
  std::lock_guard<std::mutex> lock(holder().mutex);
  // Only the step up from 0 references creates the store; later acquisitions share it.
  if (holder().references++ == 0) holder().store = new IniFile();
  return *holder().store;
}

void Config::releaseMainStore() {
  IniFile* doomed = nullptr;
  {
    std::lock_guard<std::mutex> lock(holder().mutex);
    // A release without a matching acquisition is ignored rather than driving the count below 0.
    if (holder().references == 0) return;
    if (--holder().references == 0) doomed = std::exchange(holder().store, nullptr);
  }
  // The delete runs after the lock is dropped, so other threads are not held up while it runs; an
  // acquisition in the meantime creates a fresh store.
  delete doomed;  // saves when flagged
}

}  // namespace System

#pragma once

#include <string>
#include <vector>

#include "system/IniFile.h"

namespace System {

// A named group of settings in the main ini store (%AppData%/korvane2.ini): one section, whose keys are bound to
// a component's own variables with defaults. A component declares, in this order, the group, then each variable
// followed by its parameter, then an AutoSave; it loads the group after construction. Destruction writes the
// values back (the AutoSave goes first), and the store is saved when it is released.
//
//   System::Config config{"Logger"};
//   int32_t maxFileNum = 5;
//   System::Config::Int maxFileNumParameter{config, "MaxFileNum", &maxFileNum, 5};
//   System::Config::AutoSave autoSave{config};
//   ... config.load();
class Config {
 public:
  class Parameter {
   public:
    Parameter(Config& group, const char* key);
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    const char* key;
    // Sets the variable from UTF-8 text (the default when the text does not parse).
    virtual void fromString(const std::string& text) = 0;
    virtual void toString(std::string& out) = 0;
    virtual void reset() = 0;

   protected:
    ~Parameter() = default;
  };

  template <class T>
  struct Value {
    T* target;
    T defaultValue;
  };

  class Int final : public Parameter, public Value<int> {
   public:
    Int(Config& group, const char* key, int* target, int defaultValue);
    void fromString(const std::string& text) override;
    void toString(std::string& out) override;
    void reset() override { *target = defaultValue; }
  };

  class Float final : public Parameter, public Value<float> {
   public:
    Float(Config& group, const char* key, float* target, float defaultValue);
    void fromString(const std::string& text) override;
    // printf "%f": 0.25 is written "0.250000".
    void toString(std::string& out) override;
    void reset() override { *target = defaultValue; }
  };

  class String final : public Parameter, public Value<std::wstring> {
   public:
    String(Config& group, const char* key, std::wstring* target, std::wstring defaultValue);
    void fromString(const std::string& text) override;
    void toString(std::string& out) override;
    void reset() override { *target = defaultValue; }
  };

  // Writes the group back into the main ini store when it is destroyed. It holds a reference to the store, so
  // the store is saved only after the last group written into it is gone; made while no main store exists it
  // does nothing.
  class AutoSave {
   public:
    explicit AutoSave(Config& group);
    ~AutoSave();
    AutoSave(const AutoSave&) = delete;
    AutoSave& operator=(const AutoSave&) = delete;

   private:
    Config* group_;
    IniFile* store_;
  };

  explicit Config(const char* section) : section(section) {}
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Fills every variable from the store: a missing section or key, or a value that does not parse, gives the
  // default. A null section does nothing.
  void load(IniFile& store);
  // Loads from the main ini store when one exists, else resets every variable to its default.
  void load();
  // Writes every variable into the store (nothing is written to disk here).
  void save(IniFile& store) const;

  const char* section;
  std::vector<Parameter*> parameters;

  // The process-wide main ini store: null unless someone holds it. The first acquisition creates it (empty), the
  // last release saves it when its saveOnDestroy flag is set, and deletes it.
  static IniFile* mainStore();
  static IniFile& acquireMainStore();
  static void releaseMainStore();
};

}  // namespace System

#pragma once

#include <functional>

#include "system/Config.h"
#include "system/IniFile.h"

namespace Setting {

// What the service knows of the desktop's input settings and screen. The service starts from these defaults;
// the platform layer may fill in the desktop's own values through SettingService::setMetricsProvider.
struct InputMetrics {
  int keyRepeatDelay = 500;    // ms before a held key repeats
  int keyRepeatInterval = 33;  // ms between repeats
  int caretBlinkTime = 500;    // ms per caret phase
  int dragWidth = 4;           // pixels the pointer moves before a drag starts
  int dragHeight = 4;
  int doubleClickTime = 500;   // ms
  int installedMemory = 0;     // MiB, measured by the service
  int systemDpi = 96;
};

// The settings service, first created and last released: the system, style and effect configuration
// ("system.conf", "style.conf", "effect.conf", each read from %AppData% with the copy in %AppInstall% filling the
// keys it lacks; never written), the main ini store %AppData%/korvane2.ini (saved at the last release), the input
// metrics and the high-DPI scaling of the style's layout sizes. Acquire it through System::Service<SettingService>.
class SettingService {
 public:
  using Initializer = std::function<void(SettingService&)>;
  using MetricsProvider = std::function<void(InputMetrics&)>;

  // A section of one of the stores: reads through it create missing keys (empty) in memory.
  struct Section {
    const char* name;
    ::System::IniFile* store;
    ::System::IniFile::VALUE& getValue(const char* key) const { return store->getValue(name, key); }
    ::System::IniFile::SectionRef ref() const { return store->getSection(name); }
  };

  // The system part: constructed first, destroyed last.
  class System {
   public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    ::System::IniFile systemStore;
    Section config{"Config", &systemStore};
    Section frameRate{"FrameRate", &systemStore};
    Section keyCode{"KeyCode", &systemStore};
    ::System::IniFile* mainStore;
    InputMetrics metrics;
    float dpiScale = 1.0f;
  };

  SettingService();
  ~SettingService();
  SettingService(const SettingService&) = delete;
  SettingService& operator=(const SettingService&) = delete;

  // Registers a function that the service runs once at the end of its construction, in registration order; made
  // by static initialisers that bind style-bound globals. Safe during static initialisation.
  static void addInitializer(Initializer initializer);
  // Binds a global to a style value: the getter's result is stored into it at the end of the construction.
  template <class T>
  static bool bindStyleValue(T& global, std::function<T(SettingService&)> getter) {
    addInitializer([&global, getter = std::move(getter)](SettingService& service) { global = getter(service); });
    return true;
  }
  // The platform layer's source of the desktop's input metrics and DPI; called once per construction.
  static void setMetricsProvider(MetricsProvider provider);
  static bool hasMetricsProvider();

  ::System::IniFile& getSystemStore() { return system_.systemStore; }
  ::System::IniFile& getStyleStore() { return styleStore_; }
  ::System::IniFile& getEffectStore() { return effectStore_; }
  ::System::IniFile& getMainStore() { return *system_.mainStore; }

  const Section& config() const { return system_.config; }
  const Section& frameRate() const { return system_.frameRate; }
  const Section& keyCode() const { return system_.keyCode; }
  const Section& color() const { return color_; }
  const Section& layout() const { return layout_; }
  const Section& font() const { return font_; }
  const Section& format() const { return format_; }

  const InputMetrics& metrics() const { return system_.metrics; }
  float getDpiScale() const { return system_.dpiScale; }

 private:
  void adjustHighDpi();

  System system_;
  ::System::IniFile styleStore_;
  Section color_{"Color", &styleStore_};
  Section layout_{"Layout", &styleStore_};
  Section font_{"Font", &styleStore_};
  Section format_{"Format", &styleStore_};
  ::System::IniFile effectStore_;
};

}  // namespace Setting

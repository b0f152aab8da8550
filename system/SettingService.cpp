/*
 * Builds the settings service: loads the system, style and effect stores and the main ini store,
 * measures memory and desktop metrics, rescales style sizes for DPI, runs the registered
 * initializers and only then installs the config reader used by System::Process. The System part
 * is a member declared before the style and effect stores, so it is built first and adjustHighDpi
 * can read its main store and metrics. The registries are function-local statics so registrations
 * from other files work during static initialisation.
 */
#include "system/SettingService.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "system/Exception.h"
#include "system/Process.h"
#include "system/Service.h"
#include "system/StringHelper.h"

namespace Setting {
namespace {

// Function-local statics: registrations run during static initialisation, in any order across files.
std::vector<SettingService::Initializer>& initializers() {
  static std::vector<SettingService::Initializer> list;
  return list;
}

SettingService::MetricsProvider& metricsProvider() {
  static SettingService::MetricsProvider provider;
  return provider;
}

void loadPair(::System::IniFile& store, const wchar_t* name) {
  store.loadFile(std::wstring(L"%AppData%/") + name);
  // The %AppInstall% copy is read second with the flag set; saveOnDestroy false keeps these stores
  // from being written back.
  store.loadFile(std::wstring(L"%AppInstall%/") + name, true);
  store.saveOnDestroy = false;
}

int installedMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) {
    ::System::Exception::fromLastError("GetPhysicallyInstalledSystemMemory", "Setting::SettingService::System::System");
    return 16384;
  }
  // Bytes shifted by 20 give MiB: 4194304 pages of 4096 bytes come to 16384.
  return static_cast<int>(std::min<long long>(static_cast<long long>(pages) * pageSize >> 20, INT_MAX));
}

// Thread priorities and the like read the section "Config" through this while the service exists.
int readConfigInt(const char* key, int defaultValue) {
  SettingService* service = ::System::Service<SettingService>::get();
  // While no instance exists every key reads as its default.
  if (!service) return defaultValue;
  return service->getSystemStore().getSection("Config").findValue(key).toInt(defaultValue);
}

std::string scaled(int value, float scale) {
  long long result = std::llround(static_cast<double>(static_cast<float>(value) * scale));
  // A nonzero size never scales to 0: 12 at scale 1.5 gives 18, and results are clamped to at
  // least 1.
  return std::to_string(std::clamp<long long>(result, 1, INT_MAX));
}

}  // namespace

SettingService::System::System() {
  loadPair(systemStore, L"system.conf");
  mainStore = &::System::Config::acquireMainStore();
  try {
    metrics.installedMemory = installedMemory();
    if (metricsProvider()) metricsProvider()(metrics);
    // Values below 2 become 1, e.g. 0 gives 1.
    if (metrics.dragWidth < 2) metrics.dragWidth = 1;
    if (metrics.dragHeight < 2) metrics.dragHeight = 1;
    mainStore->loadFile(L"%AppData%/korvane2.ini");
    mainStore->saveOnDestroy = true;
  } catch (...) {
    ::System::Config::releaseMainStore();
    throw;
  }
}

SettingService::System::~System() { ::System::Config::releaseMainStore(); }

SettingService::SettingService() {
  loadPair(styleStore_, L"style.conf");
  loadPair(effectStore_, L"effect.conf");
  adjustHighDpi();
  // Initializers run after the DPI scaling, so bound globals see the scaled sizes.
  for (const Initializer& initializer : initializers()) initializer(*this);
  ::System::Process::setConfigReader(&readConfigInt);
}

SettingService::~SettingService() { ::System::Process::setConfigReader(nullptr); }

void SettingService::addInitializer(Initializer initializer) { initializers().push_back(std::move(initializer)); }

void SettingService::setMetricsProvider(MetricsProvider provider) { metricsProvider() = std::move(provider); }

bool SettingService::hasMetricsProvider() { return static_cast<bool>(metricsProvider()); }

void SettingService::adjustHighDpi() {
  if (system_.mainStore->getValue("Direct3D", "HighDpiMode").toInt(0) == 0) return;
  int dpi = system_.metrics.systemDpi;
  // A DPI of 144 gives scale 1.5; 96 or an unknown DPI leaves the sizes untouched.
  if (dpi == 96 || dpi <= 0) return;
  float scale = static_cast<float>(dpi) / 96.0f;
  system_.dpiScale = scale;
  for (auto& [key, value] : styleStore_.createSection("Layout")) {
    int number = 0;
    if (::System::parseInt(value.text, number)) value.text = scaled(number, scale);
  }
  for (auto& [key, value] : styleStore_.createSection("Font")) {
    std::vector<std::string> items = ::System::split(value.text, ',');
    int size = 0;
    if (!::System::parseInt(items[0], size)) continue;
    // "12,Arial" becomes "18,Arial" at scale 1.5; items after the second are dropped.
    value.text = scaled(size, scale) + (items.size() >= 2 ? "," + items[1] : "");
  }
}

}  // namespace Setting

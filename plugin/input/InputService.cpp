/*
 * Registers the input plug-ins, indexes them by extension and medium, and opens media files
 * through them with a bounded cache of open files. The constructor loads settings, registers the
 * built-in readers and the native and legacy plug-ins found under %Plugin%, builds the extension
 * maps and dialog filters, and only then installs the hooks through which effects, editing and
 * scripts reach it. A request runs getInputFile, then openOnce, then openFile. The cache is
 * checked under fileCacheMutex_, one thread per path opens outside that mutex while others wait on
 * openingEnded_, and the result joins a least-recently-used list bounded by FileHandleMax. The
 * plug-in list, maps and filters live under the separate pluginMutex_.
 */
#include "plugin/input/InputService.h"

#include <algorithm>
#include <cxxabi.h>
#include <map>
#include <typeinfo>

#include "edit/EditHooks.h"
#include "effect/EffectHooks.h"
#include "plugin/input/AviFileReader.h"
#include "plugin/input/ExternalInputPlugin.h"
#include "plugin/input/ImageFileReader.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPipe32.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/MediaFileReader.h"
#include "plugin/script/ScriptApi.h"
#include "render/cache/CacheKey.h"
#include "system/ErrorReport.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MessageLoop.h"
#include "system/Text.h"

namespace Plugin {
namespace {

// The class name as the run-time type information spells it, demangled.
std::string demangle(const char* name) {
  // __cxa_demangle returns a malloc'd buffer and sets status 0 on success; on any other status the
  // mangled name is returned as given, and free on a null pointer does nothing, so the free below
  // covers both outcomes.
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && demangled != nullptr ? demangled : name;
  std::free(demangled);
  return result;
}

// Joins the extensions into one pattern list, e.g. {avi, mp4} gives "*.avi;*.mp4", and hands it
// with the label to InputPlugin::filterEntry.
std::wstring makeFilter(const wchar_t* label, const std::vector<std::wstring>& extensions) {
  std::wstring patterns;
  for (const std::wstring& extension : extensions) {
    if (!patterns.empty()) patterns += L';';
    patterns += L"*." + extension;
  }
  return InputPlugin::filterEntry(label, patterns);
}

// The keys of a map in a fixed order, so that a filter reads the same in every run; with a medium, only the
// extensions that one of their plug-ins opens as files holding it. A still-image reader's pictures are no
// movies, and a sound-only container (wav, mp3) is offered for sound alone, though the maps keep them for any
// request.
template <class Map>
std::vector<std::wstring> sortedKeys(const Map& map, uint32_t medium = 0) {
  std::vector<std::wstring> keys;
  keys.reserve(map.size());
  for (const auto& [extension, plugins] : map) {
    // With medium 0 every key is offered; otherwise a key needs one plug-in whose getExtMedia
    // shares a bit with the medium, and for video a plug-in flagged kImage never counts.
    const bool offered = medium == 0 || std::any_of(plugins.begin(), plugins.end(), [&](const auto& plugin) {
      if (medium == InputPlugin::kVideo && (plugin->flags & InputPlugin::kImage)) return false;
      return (plugin->getExtMedia(extension) & medium) != 0;
    });
    if (offered) keys.push_back(extension);
  }
  // The unordered maps iterate in no fixed order; sorting by the strings' code units fixes it.
  std::sort(keys.begin(), keys.end());
  return keys;
}

const wchar_t kEmptyFilter[] = L"";

}  // namespace

size_t InputService::PathHash::operator()(const std::wstring& path) const {
  return static_cast<size_t>(Cache::hashPath(path));
}

InputService::InputService() {
  // The settings, FileHandleMax among them, load before anything reads them; the hooks go in last,
  // once the maps and filters they consult exist.
  config_.load();
  registerAll();
  updateExtTypeList();
  installHooks();
}

InputService::~InputService() {
  // Hooks come out first so no caller enters the service during teardown; the cache lets go of its
  // files before the plug-in lists are cleared.
  removeHooks();
  clearFileCache();
  std::unique_lock<std::shared_mutex> lock(pluginMutex_);
  videoMap_.clear();
  audioMap_.clear();
  imageMap_.clear();
  plugins_.clear();
}

void InputService::registerAll() {
  registerPlugin(typeid(ImageFileReader).name(), [] { return std::make_shared<ImageFileReader>(); });
  registerPlugin(typeid(AviFileReader).name(), [] { return std::make_shared<AviFileReader>(); });
  registerPlugin(typeid(MediaFileReader).name(), [] { return std::make_shared<MediaFileReader>(); });
  // Native plug-ins with their full paths, in the listing's (name) order. The listing keeps only names whose
  // extension is as long as the pattern's, so "*.kvi" never lists the "*.kvi2" files.
  for (const System::File::FileInfo& file : System::FileName::findFiles(L"%Plugin%/*.kvi2")) {
    const std::wstring path = file.path;
    registerPlugin(typeid(ExternalInputPlugin).name(), [path] { return std::make_shared<ExternalInputPlugin>(path); });
  }
  // Legacy plug-ins with their bare names: each gets its own 32-bit host, which loads it from %Plugin% itself.
  for (const System::File::FileInfo& file :
       System::File::findFiles(System::FileName::getExpandedPath(L"%Plugin%/*.kvi"), nullptr)) {
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole path is then
    // taken as the name.
    const std::wstring name = file.path.substr(file.path.rfind(L'/') + 1);
    registerPlugin(typeid(InputPipe32).name(), [name] { return std::make_shared<InputPipe32>(name); });
  }
}

void InputService::registerPlugin(const char* typeName, const std::function<std::shared_ptr<InputPlugin>()>& create) {
  try {
    // create may throw or return null; both reach the catch, which reports the failure and leaves
    // plugins_ and pluginCount_ unchanged.
    std::shared_ptr<InputPlugin> plugin = create();
    if (!plugin) throw System::Exception::fromMessage("Plugin::InputService::registerPlugin", "no plugin.");
    System::Log::info("Plugin::InputService::registerPlugin", L"register input plugin [%s]", plugin->name.c_str());
    // The count at this moment becomes the default priority: the three built-in readers get 0, 1
    // and 2 when all succeed. Settings load before the exclusive lock is taken.
    plugin->loadConfig(pluginCount_);
    std::unique_lock<std::shared_mutex> lock(pluginMutex_);
    plugins_.push_back(std::move(plugin));
    ++pluginCount_;
  } catch (const std::exception& e) {
    System::ErrorReport::showError(System::ansiToWide(
        System::format("failed to register input plugin. [%s]\n\n%s", demangle(typeName).c_str(), e.what())));
  }
}

void InputService::updateExtTypeList() {
  // The whole rebuild holds the exclusive lock, so pluginsFor and the filter getters see either
  // the old maps or the new ones.
  std::unique_lock<std::shared_mutex> lock(pluginMutex_);
  videoMap_.clear();
  audioMap_.clear();
  imageMap_.clear();
  // stable_sort keeps registration order among equal priorities; each map's lists inherit this
  // order, which is the order openFile tries plug-ins in.
  std::stable_sort(plugins_.begin(), plugins_.end(),
                   [](const std::shared_ptr<InputPlugin>& a, const std::shared_ptr<InputPlugin>& b) {
                     return a->priority < b->priority;
                   });
  for (const std::shared_ptr<InputPlugin>& plugin : plugins_) {
    // A plug-in joins every map whose medium flag it has, so one extension may list it under
    // video, audio and image.
    for (const std::wstring& extension : plugin->getExtList()) {
      if (plugin->flags & InputPlugin::kVideo) {
        videoMap_[extension].push_back(plugin);
        System::Log::info("Plugin::InputService::updateExtTypeList", L"[Video] %s -> [%s]", extension.c_str(),
                          plugin->name.c_str());
      }
      if (plugin->flags & InputPlugin::kAudio) {
        audioMap_[extension].push_back(plugin);
        System::Log::info("Plugin::InputService::updateExtTypeList", L"[Audio] %s -> [%s]", extension.c_str(),
                          plugin->name.c_str());
      }
      if (plugin->flags & InputPlugin::kImage) {
        imageMap_[extension].push_back(plugin);
        System::Log::info("Plugin::InputService::updateExtTypeList", L"[Image] %s -> [%s]", extension.c_str(),
                          plugin->name.c_str());
      }
    }
  }
  // Items of effects keep pointers to the filters: the old texts stay with the service.
  auto keep = [this](std::wstring text) {
    // Each text sits behind its own unique_ptr, so the returned pointer stays valid when
    // filterTexts_ grows and moves its elements.
    filterTexts_.push_back(std::make_unique<std::wstring>(std::move(text)));
    return filterTexts_.back().get();
  };
  videoFilter_ = keep(makeFilter(L"VideoFile", sortedKeys(videoMap_, InputPlugin::kVideo)));
  audioFilter_ = keep(makeFilter(L"AudioFile", sortedKeys(audioMap_, InputPlugin::kAudio)));
  // No medium is passed, so every key of imageMap_ is listed.
  imageFilter_ = keep(makeFilter(L"ImageFile", sortedKeys(imageMap_)));
}

InputService::PluginList InputService::pluginsFor(int32_t kind, const std::wstring& extension) const {
  std::shared_lock<std::shared_mutex> lock(pluginMutex_);
  // Any kind other than kVideo or kAudio selects imageMap_.
  const ExtensionMap& map = kind == kVideo ? videoMap_ : kind == kAudio ? audioMap_ : imageMap_;
  auto found = map.find(extension);
  // The list is returned by copy, so the caller keeps it after the shared lock is released.
  return found == map.end() ? PluginList{} : found->second;
}

std::shared_ptr<InputFile> InputService::openFile(const std::wstring& path, int32_t kind) {
  constexpr const char* kPlace = "Plugin::InputService::openFile";
  System::Log::info(kPlace, L"open media file [%s]", path.c_str());
  // The name starts after the last slash, e.g. "/a/b.mp4" gives "b.mp4"; a name without a dot gets
  // an empty extension and no plug-in lookup.
  const std::wstring name = path.substr(path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
  const size_t dot = name.rfind(L'.');
  const std::wstring extension =
      dot == std::wstring::npos ? std::wstring() : System::FileName::getExtension(name);
  // The list is copied under the shared lock: the plug-ins' opens run outside it.
  const PluginList candidates = extension.empty() ? PluginList{} : pluginsFor(kind == kVideo ? kVideo : kAudio, extension);
  if (candidates.empty()) throw System::Exception::fromFormat(kPlace, "not supported file.", L"%s", path.c_str());
  std::shared_ptr<InputFile> file;
  // The first plug-in returning a file wins and is recorded on it; a plug-in that throws ends the
  // loop and the exception leaves openFile.
  for (const std::shared_ptr<InputPlugin>& plugin : candidates) {
    file = plugin->open(path);
    if (file) {
      file->plugin = plugin;
      break;
    }
  }
  if (!file) throw System::Exception::fromFormat(kPlace, "can not open file.", L"%s", path.c_str());
  // An opened file may still lack the medium, e.g. a sound-only file requested as video throws
  // here, before anything is cached.
  if (kind == kVideo && !(file->flags & InputFile::kVideo))
    throw System::Exception::fromFormat(kPlace, "file is no video.", L"%s", path.c_str());
  if (kind != kVideo && !(file->flags & InputFile::kAudio))
    throw System::Exception::fromFormat(kPlace, "file is no audio.", L"%s", path.c_str());
  return file;
}

std::shared_ptr<InputFile> InputService::getInputFile(const std::wstring& path, int32_t kind) {
  if (path.empty()) return {};
  try {
    std::shared_ptr<InputFile> file;
    {
      std::lock_guard<std::mutex> lock(fileCacheMutex_);
      // Fast path under the mutex; openOnce looks again, since another thread may keep the path
      // between the two locks.
      file = findKeptFile(path);
    }
    if (!file) {
      // The user-interface thread shows that it waits, also when the open fails.
      const bool shown = System::MessageLoop::isLoopThread() && openingSign.begin && openingSign.end;
      if (shown) openingSign.begin(path);
      try {
        file = openOnce(path, kind);
      } catch (...) {
        if (shown) openingSign.end();
        throw;
      }
      if (shown) openingSign.end();
    }
    const uint32_t wanted = kind == kVideo ? InputFile::kVideo : InputFile::kAudio;
    // Kept files are shared between kinds: a sound-only file kept from an audio request is found
    // again for a video request and answered with null.
    return (file->flags & wanted) ? file : nullptr;
  } catch (const std::exception&) {
    return {};  // the raised exception wrote its ERROR line; nothing is cached, so the next request tries again
  }
}

std::shared_ptr<InputFile> InputService::findKeptFile(const std::wstring& path) {
  auto found = fileMap_.find(path);
  if (found == fileMap_.end()) return {};
  // splice relinks the node to the front without copying, so the iterator stored in fileMap_ stays
  // valid and the back stays the least recently used.
  fileList_.splice(fileList_.begin(), fileList_, found->second);
  return found->second->file;
}

std::shared_ptr<InputFile> InputService::openOnce(const std::wstring& path, int32_t kind) {
  uint64_t generation = 0;
  {
    std::unique_lock<std::mutex> lock(fileCacheMutex_);
    // insert reports false while another thread opens the path; this thread waits and loops,
    // rechecking the cache after every wake-up, spurious ones included, and leaves owning the
    // open.
    for (;;) {
      if (std::shared_ptr<InputFile> kept = findKeptFile(path)) return kept;
      if (openingPaths_.insert(path).second) break;
      openingEnded_.wait(lock);
    }
    // Read while the path is claimed; a clearFileCache during the open changes cacheGeneration_,
    // and the file is then not kept.
    generation = cacheGeneration_;
  }
  // This thread opens the file outside the mutex; the threads that wait for the path look again when it is done.
  std::shared_ptr<InputFile> file;
  try {
    file = openFile(path, kind);
  } catch (...) {
    {
      // On failure the claim is withdrawn and all waiters wake; one of them claims the path and
      // tries the open itself.
      std::lock_guard<std::mutex> lock(fileCacheMutex_);
      openingPaths_.erase(path);
    }
    openingEnded_.notify_all();
    throw;
  }
  std::vector<std::shared_ptr<InputFile>> dropped;  // closed after the mutex is let go
  {
    std::lock_guard<std::mutex> lock(fileCacheMutex_);
    openingPaths_.erase(path);
    // A still image is decoded once into the image cache: it is not kept open. Nor is a file whose open began
    // before the cache was cleared.
    if ((file->frameCount > 1 || (file->flags & InputFile::kAudio)) && generation == cacheGeneration_) {
      fileList_.push_front(CacheEntry{1, file, path});
      fileMap_[path] = fileList_.begin();
      fileWeight_ += 1;
      dropped = trimFileHandleCache();
    }
  }
  // Waiters are woken after the mutex is released; dropped is destroyed on return, also outside
  // it.
  openingEnded_.notify_all();
  return file;
}

std::shared_ptr<InputFile> InputService::getMediaFile(const std::wstring& path) {
  // A sound-only file fails as video without being cached, so it is opened a second time as audio.
  if (std::shared_ptr<InputFile> file = getInputFile(path, kVideo)) return file;
  return getInputFile(path, kAudio);
}

void InputService::clearFileCache() {
  std::list<CacheEntry> dropped;
  {
    std::lock_guard<std::mutex> lock(fileCacheMutex_);
    // The entries move out under the mutex; dropped's destructor lets them go after the lock is
    // released. The generation bump stops opens in flight from keeping their files.
    dropped.swap(fileList_);
    fileMap_.clear();
    fileWeight_ = 0;
    ++cacheGeneration_;
  }
  // Files close here, outside the mutex (a plug-in's close may be slow).
}

void InputService::releaseVideoDecoders() {
  std::vector<std::shared_ptr<InputFile>> files;
  {
    std::lock_guard<std::mutex> lock(fileCacheMutex_);
    // Copies let releaseVideoDecoder run outside the mutex and keep each file alive even if it is
    // trimmed meanwhile.
    for (const CacheEntry& entry : fileList_) files.push_back(entry.file);
  }
  for (const std::shared_ptr<InputFile>& file : files) file->releaseVideoDecoder();
}

std::vector<std::shared_ptr<InputFile>> InputService::trimFileHandleCache() {
  std::vector<std::shared_ptr<InputFile>> dropped;
  // A negative FileHandleMax counts as 0, dropping everything. E.g. with limit 20 and 21 kept
  // files, one pass removes the back entry and the weight falls to 20.
  while (fileWeight_ > static_cast<uint64_t>(std::max(fileHandleMax_, 0)) && !fileList_.empty()) {
    fileWeight_ -= fileList_.back().weight;
    fileMap_.erase(fileList_.back().path);
    dropped.push_back(std::move(fileList_.back().file));
    fileList_.pop_back();
  }
  return dropped;
}

void InputService::setFileHandleMax(int32_t value) {
  // Locals are destroyed in reverse order: the lock_guard goes first, then dropped.
  std::vector<std::shared_ptr<InputFile>> dropped;  // closed after the mutex is let go
  std::lock_guard<std::mutex> lock(fileCacheMutex_);
  fileHandleMax_ = value;
  dropped = trimFileHandleCache();
}

int32_t InputService::getFileHandleMax() {
  std::lock_guard<std::mutex> lock(fileCacheMutex_);
  return fileHandleMax_;
}

size_t InputService::cachedFileCount() {
  std::lock_guard<std::mutex> lock(fileCacheMutex_);
  return fileList_.size();
}

std::vector<std::shared_ptr<InputPlugin>> InputService::getPluginList() const {
  std::shared_lock<std::shared_mutex> lock(pluginMutex_);
  return plugins_;
}

bool InputService::servesExtension(int32_t kind, const std::wstring& extension) const {
  return !pluginsFor(kind, extension).empty();
}

const wchar_t* InputService::getVideoFilter() const {
  std::shared_lock<std::shared_mutex> lock(pluginMutex_);
  // Only the pointer read needs the lock; the text stays valid afterwards because filterTexts_
  // keeps every filter built.
  return videoFilter_ ? videoFilter_->c_str() : kEmptyFilter;
}

const wchar_t* InputService::getAudioFilter() const {
  std::shared_lock<std::shared_mutex> lock(pluginMutex_);
  return audioFilter_ ? audioFilter_->c_str() : kEmptyFilter;
}

const wchar_t* InputService::getImageFilter() const {
  std::shared_lock<std::shared_mutex> lock(pluginMutex_);
  return imageFilter_ ? imageFilter_->c_str() : kEmptyFilter;
}

const wchar_t* InputService::videoFileFilter() {
  InputService* service = instance();
  return service ? service->getVideoFilter() : kEmptyFilter;
}

const wchar_t* InputService::audioFileFilter() {
  InputService* service = instance();
  return service ? service->getAudioFilter() : kEmptyFilter;
}

const wchar_t* InputService::imageFileFilter() {
  InputService* service = instance();
  return service ? service->getImageFilter() : kEmptyFilter;
}

void InputService::installHooks() {
  Effect::EffectHooks& effects = Effect::EffectHooks::get();
  // Each hook captures this, which is why removeHooks must clear them before the service goes.
  effects.isVideoExtension = [this](const std::wstring& extension) { return servesExtension(kVideo, extension); };
  effects.isAudioExtension = [this](const std::wstring& extension) { return servesExtension(kAudio, extension); };
  effects.openMedia = [this](const std::wstring& path) -> std::optional<Effect::EffectHooks::MediaInfo> {
    std::shared_ptr<InputFile> file = getMediaFile(path);
    if (!file) return std::nullopt;
    Effect::EffectHooks::MediaInfo info;
    info.video = (file->flags & InputFile::kVideo) != 0;
    info.audio = (file->flags & InputFile::kAudio) != 0;
    info.frameCount = file->frameCount;
    return info;
  };
  Edit::EditHooks::get().openMediaFormat = [this](const std::wstring& path) -> std::optional<Edit::MediaFormat> {
    std::shared_ptr<InputFile> file = getMediaFile(path);
    if (!file) return std::nullopt;
    Edit::MediaFormat format;
    format.video = (file->flags & InputFile::kVideo) != 0;
    format.width = file->width;
    format.height = file->height;
    format.rate = static_cast<int32_t>(file->rate);
    format.scale = static_cast<int32_t>(file->scale);
    format.audio = (file->flags & InputFile::kAudio) != 0;
    format.audioRate = file->samplesPerSecond;
    return format;
  };
  ScriptApi::Hooks& script = ScriptApi::hooks();
  script.isImageFile = [this](const std::wstring& path) {
    return servesExtension(static_cast<int32_t>(InputPlugin::kImage), System::FileName::getExtension(path));
  };
  script.isVideoFile = [this](const std::wstring& path) {
    return servesExtension(kVideo, System::FileName::getExtension(path));
  };
  script.movieLength = [this](const std::wstring& path) {
    std::shared_ptr<InputFile> file = getInputFile(path, kVideo);
    if (!file || file->rate == 0 || file->scale == 0) return 0.0;
    // Seconds are frameCount × scale / rate: e.g. 300 frames at rate 30000, scale 1001 give 10.01.
    // A failed open or a zero rate or scale gives 0.
    return static_cast<double>(file->frameCount) * file->scale / file->rate;
  };
}

void InputService::removeHooks() {
  Effect::EffectHooks& effects = Effect::EffectHooks::get();
  // With every hook empty, no later call can reach the destroyed service through its captured
  // pointer.
  effects.isVideoExtension = nullptr;
  effects.isAudioExtension = nullptr;
  effects.openMedia = nullptr;
  Edit::EditHooks::get().openMediaFormat = nullptr;
  ScriptApi::Hooks& script = ScriptApi::hooks();
  script.isImageFile = nullptr;
  script.isVideoFile = nullptr;
  script.movieLength = nullptr;
}

}  // namespace Plugin

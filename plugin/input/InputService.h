#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "system/Config.h"
#include "system/Service.h"

namespace Plugin {

class InputFile;
class InputPlugin;

// The one place where media files are opened. It registers the input plug-ins (the image, AVI and media-file
// readers, the native plug-ins "%Plugin%/*.kvi2" and the legacy ones "%Plugin%/*.kvi"), orders them by their
// "priority" settings, maps extensions to the plug-ins that serve them, opens a file by trying those plug-ins in
// order and keeps up to "FileHandleMax" opened files for reuse. A process-wide service
// (System::Service<InputService>), created by the program entry after the window service.
//
// Any thread may open files. The open-file cache's mutex guards only the cache and the list of paths being
// opened: a plug-in opens a file outside it, so files of different paths open at the same time, while a second
// request for a path that another thread is opening waits for that open and then takes the kept file (or opens
// the file itself when the first open failed or kept nothing, as for a still image). Plug-ins that cannot open
// two files at once serialise their own opens (native plug-ins; a legacy plug-in's host takes one command at a
// time). Files leave the cache under the mutex but close after it is let go. The extension maps and the plug-in
// list are read under a shared lock and rebuilt (updateExtTypeList, on the user-interface thread) under an
// exclusive one, so a rebuild never meets a loader inside openFile.
class InputService {
 public:
  static constexpr int32_t kVideo = 1;
  static constexpr int32_t kAudio = 2;

  InputService();
  ~InputService();
  InputService(const InputService&) = delete;
  InputService& operator=(const InputService&) = delete;

  static InputService* instance() { return System::Service<InputService>::get(); }

  // Adds one plug-in made by create: logs "register input plugin [%s]" and loads its settings with the
  // registration count as default priority. A failure shows "failed to register input plugin. [%s]\n\n%s"
  // (the class's name, the exception) and skips it; the count does not advance.
  void registerPlugin(const char* typeName, const std::function<std::shared_ptr<InputPlugin>()>& create);
  // Sorts the plug-ins by priority and rebuilds the three extension maps and filters.
  void updateExtTypeList();

  // Opens the file (kind 1 video, 2 audio) with the plug-ins of its extension, or throws (each failure logged).
  std::shared_ptr<InputFile> openFile(const std::wstring& path, int32_t kind);
  // The cached or newly opened file when it has the medium; empty otherwise. Never throws. On the
  // user-interface thread a file that is not kept open is waited for between openingSign's begin and end.
  std::shared_ptr<InputFile> getInputFile(const std::wstring& path, int32_t kind);
  // getInputFile as video, else as audio.
  std::shared_ptr<InputFile> getMediaFile(const std::wstring& path);
  // Drops every cached file (a file closes when its last holder lets go). A file whose open is under way is
  // not kept when that open ends.
  void clearFileCache();
  // The picture decoders of the files kept open give back their pictures (InputFile::releaseVideoDecoder); on
  // the thread that reads pictures.
  void releaseVideoDecoders();
  // Takes least-recently-used files out of the cache while more than FileHandleMax are kept; the caller holds
  // fileCacheMutex() and lets the returned files go after it let go of the mutex (a plug-in's close may be slow).
  std::vector<std::shared_ptr<InputFile>> trimFileHandleCache();
  // Stores a new FileHandleMax and trims at once.
  void setFileHandleMax(int32_t value);
  int32_t getFileHandleMax();

  // The plug-ins in their current order.
  std::vector<std::shared_ptr<InputPlugin>> getPluginList() const;
  // Whether some plug-in serves the lower-case extension for the kind (1 video, 2 audio, 8 image).
  bool servesExtension(int32_t kind, const std::wstring& extension) const;
  // The file-dialog filters "VideoFile", "AudioFile" and "ImageFile": the extensions whose plug-ins open such
  // files as movies, as sound and as still images (InputPlugin::getExtMedia). The texts stay valid as long as
  // the service: a rebuild makes new ones and keeps the old.
  const wchar_t* getVideoFilter() const;
  const wchar_t* getAudioFilter() const;
  const wchar_t* getImageFilter() const;
  // The running service's filter, or an empty filter without one (effects made before or without the service).
  static const wchar_t* videoFileFilter();
  static const wchar_t* audioFileFilter();
  static const wchar_t* imageFileFilter();

  std::mutex& fileCacheMutex() { return fileCacheMutex_; }
  // The number of files kept open.
  size_t cachedFileCount();

  // The sign that the program is busy while the user-interface thread waits for a file that is not kept open
  // (its own open, or another thread's open of the same path): begin before the wait with the path, end after
  // it, also when the open fails or throws. The program's wiring installs it on the user-interface thread;
  // opens on other threads never call it.
  struct OpeningSign {
    std::function<void(const std::wstring& path)> begin;
    std::function<void()> end;
  };
  OpeningSign openingSign;

 private:
  using PluginList = std::vector<std::shared_ptr<InputPlugin>>;
  using ExtensionMap = std::unordered_map<std::wstring, PluginList>;
  struct CacheEntry {
    uint64_t weight;
    std::shared_ptr<InputFile> file;
    std::wstring path;
  };
  struct PathHash {
    size_t operator()(const std::wstring& path) const;
  };

  void registerAll();
  PluginList pluginsFor(int32_t kind, const std::wstring& extension) const;
  void installHooks();
  void removeHooks();
  // The kept file of the path, made the most recently used; empty when none is kept. The caller holds
  // fileCacheMutex_.
  std::shared_ptr<InputFile> findKeptFile(const std::wstring& path);
  // The kept file of the path, or the file this thread opened (and kept when it may) once no other thread is
  // opening the path; throws as openFile does.
  std::shared_ptr<InputFile> openOnce(const std::wstring& path, int32_t kind);

  System::Config config_{"Input"};
  int32_t fileHandleMax_ = 20;
  System::Config::Int fileHandleMaxParameter_{config_, "FileHandleMax", &fileHandleMax_, 20};
  System::Config::AutoSave autoSave_{config_};

  int32_t pluginCount_ = 0;
  mutable std::shared_mutex pluginMutex_;  // the plug-in list, the maps and the filters
  PluginList plugins_;
  ExtensionMap videoMap_;
  ExtensionMap audioMap_;
  ExtensionMap imageMap_;
  const std::wstring* videoFilter_ = nullptr;
  const std::wstring* audioFilter_ = nullptr;
  const std::wstring* imageFilter_ = nullptr;
  std::vector<std::unique_ptr<std::wstring>> filterTexts_;  // every filter ever built

  std::mutex fileCacheMutex_;
  std::list<CacheEntry> fileList_;
  std::unordered_map<std::wstring, std::list<CacheEntry>::iterator, PathHash> fileMap_;
  uint64_t fileWeight_ = 0;
  std::unordered_set<std::wstring, PathHash> openingPaths_;  // opened by some thread now
  std::condition_variable openingEnded_;                     // told when one of them is done
  uint64_t cacheGeneration_ = 0;                             // counts clearFileCache
};

// The mix-in through which components reach the service.
class InputInstance : public System::ServiceRef<InputService> {
 public:
  InputService& inputService() const { return get(); }
};

}  // namespace Plugin

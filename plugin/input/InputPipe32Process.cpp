#include "plugin/input/InputPipe32Process.h"

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

InputPipe32Process::HostStarter& hostStarter() {
  static InputPipe32Process::HostStarter starter;
  return starter;
}

std::wstring readText(System::Pipe& pipe) {
  std::u16string text;
  pipe.readString(text);
  return System::utf16ToWide(text.data(), text.size());
}

}  // namespace

void InputPipe32Process::setHostStarter(HostStarter starter) { hostStarter() = std::move(starter); }

void InputPipe32Process::startHost(System::PipeProcess& process, const std::wstring& program) {
  if (process.isAlive()) return;
  const std::wstring path = System::FileName::getExpandedPath(program);
  process.terminate();
  if (hostStarter()) {
    hostStarter()(process, path);
  } else {
    process.start(path);
  }
}

void InputPipe32Process::exchangeSettingDialog(System::PipeProcess& process, uint32_t ownerWindow,
                                               uintptr_t waitWindow) {
  process.writeInt(kShowConfig);
  process.writeInt(ownerWindow);
  process.writeInt(static_cast<uint32_t>(process.mutexHandle));
  process.readInt();
  process.waitMutexProcessMessage(waitWindow);
}

void InputPipe32Process::readPluginDescription(System::Pipe& pipe, uint32_t& flags, std::wstring& name,
                                               std::wstring& filter, std::wstring& information) {
  flags = pipe.readInt();
  name = readText(pipe);
  filter = readText(pipe);
  information = readText(pipe);
  // Each element keeps its own NUL on the wire; the list's end is the second NUL.
  if (filter.empty() || filter.back() != L'\0') filter.push_back(L'\0');
  filter.push_back(L'\0');
}

void InputPipe32Process::abandon(System::PipeProcess& process) {
  if (process.processHandle < 0 && process.readHandle < 0) return;
  System::Log::warn("Plugin::InputPipe32Process::abandon", "pipe host out of step; ended.");
  process.terminate();
}

std::u16string InputPipe32Process::pathText(const std::wstring& path, const char* place) {
  std::u16string text = System::wideToUtf16(path);
  // A NUL inside would cut the string the host reads short of what was counted.
  if (text.size() > System::Pipe::kMaxStringLength || text.find(u'\0') != std::u16string::npos)
    throw System::Exception::fromFormat(place, "invalid path.", L"%s", path.c_str());
  return text;
}

InputPipe32Process::ControlSection::ControlSection(InputPipe32Process& process)
    : process_(process), lock_(process.clientMutex) {}

void InputPipe32Process::ControlSection::loadPlugin(InputPlugin& plugin, const std::wstring& fileName) {
  constexpr const char* kPlace = "Plugin::InputPipe32Process::ControlSection::loadPlugin";
  try {
    startHost(process_, L"%AppInstall%/pipe32kvi");
    const std::u16string name = pathText(fileName, kPlace);
    process_.writeInt(kLoadPlugin);
    process_.writeString(name);
    readPluginDescription(process_, plugin.flags, plugin.name, plugin.filter, plugin.information);
  } catch (const std::exception&) {
    abandon(process_);
    throw System::Exception::fromFormat(kPlace, "load plugin failed.", L"%s", fileName.c_str());
  }
}

void InputPipe32Process::ControlSection::quit() { process_.writeInt(kQuit); }

void InputPipe32Process::ControlSection::showConfig(uintptr_t ownerWindow) {
  try {
    exchangeSettingDialog(process_, static_cast<uint32_t>(ownerWindow), ownerWindow);
  } catch (...) {
    abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::openFile(const std::wstring& path, InputFile& file) {
  const std::u16string text = pathText(path, "Plugin::InputPipe32Process::ControlSection::openFile");
  try {
    process_.writeInt(kOpenFile);
    process_.writeString(text);
    const uint32_t handle = process_.readInt();
    if (handle == 0) return 0;
    file.flags = process_.readInt();
    if (file.flags & InputFile::kVideo) {
      file.frameCount = static_cast<int32_t>(process_.readInt());
      file.pixelFormat = static_cast<int32_t>(process_.readInt());
      file.width = static_cast<int32_t>(process_.readInt());
      file.height = static_cast<int32_t>(process_.readInt());
      file.rate = process_.readInt();
      file.scale = process_.readInt();
    }
    if (file.flags & InputFile::kAudio) {
      file.sampleCount = static_cast<int64_t>(process_.readInt64());
      file.formatTag = static_cast<int32_t>(process_.readInt());
      file.bitsPerSample = static_cast<int32_t>(process_.readInt());
      file.channels = static_cast<int32_t>(process_.readInt());
      file.samplesPerSecond = static_cast<int32_t>(process_.readInt());
    }
    return handle;
  } catch (...) {
    abandon(process_);
    throw;
  }
}

void InputPipe32Process::ControlSection::closeFile(uint32_t handle) {
  try {
    process_.writeInt(kCloseFile);
    process_.writeInt(handle);
  } catch (...) {
    abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::readVideo(uint32_t handle, int32_t frame, void* buffer, uint32_t size) {
  try {
    process_.writeInt(kReadVideo);
    process_.writeInt(handle);
    process_.writeInt(static_cast<uint32_t>(frame));
    process_.writeInt(size);
    return process_.readBlock(buffer, size);
  } catch (...) {
    abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::readAudio(uint32_t handle, uint32_t start, uint32_t count, void* buffer,
                                                       uint32_t size) {
  try {
    process_.writeInt(kReadAudio);
    process_.writeInt(handle);
    process_.writeInt(start);
    process_.writeInt(count);
    process_.writeInt(size);
    return process_.readBlock(buffer, size);
  } catch (...) {
    abandon(process_);
    throw;
  }
}

}  // namespace Plugin

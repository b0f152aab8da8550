/*
 * Each ControlSection method is one exchange with the host: a command code, its arguments and
 * sometimes a reply, read in the order the host writes it, all under the client mutex taken when
 * the section is made. When an exchange fails, the host is handed to Pipe32Host::abandon and the
 * error is rethrown. quit has no such step, and loadPlugin turns every failure into "load plugin
 * failed.".
 */
#include "plugin/input/InputPipe32Process.h"

#include "plugin/Pipe32Command.h"
#include "plugin/Pipe32Host.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "system/Exception.h"

namespace Plugin {

// process_ is declared before lock_, so the reference is bound before the mutex is locked; the
// lock lasts until the section goes.
InputPipe32Process::ControlSection::ControlSection(InputPipe32Process& process)
    : process_(process), lock_(process.clientMutex) {}

void InputPipe32Process::ControlSection::loadPlugin(InputPlugin& plugin, const std::wstring& fileName) {
  constexpr const char* kPlace = "Plugin::InputPipe32Process::ControlSection::loadPlugin";
  try {
    Pipe32Host::start(process_, L"%AppInstall%/pipe32kvi");
    // This is inside the try, so a name that cannot be converted also ends as "load plugin
    // failed.".
    const std::u16string name = Pipe32Host::pathText(fileName, kPlace);
    process_.writeInt(Pipe32::kLoadPlugin);
    process_.writeString(name);
    Pipe32Host::readPluginDescription(process_, plugin.flags, plugin.name, plugin.filter, plugin.information);
  } catch (const std::exception&) {
    Pipe32Host::abandon(process_);
    throw System::Exception::fromFormat(kPlace, "load plugin failed.", L"%s", fileName.c_str());
  }
}

void InputPipe32Process::ControlSection::quit() { process_.writeInt(Pipe32::kQuit); }

void InputPipe32Process::ControlSection::showConfig(uintptr_t ownerWindow) {
  try {
    Pipe32Host::exchangeSettingDialog(process_, static_cast<uint32_t>(ownerWindow), ownerWindow);
  } catch (...) {
    Pipe32Host::abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::openFile(const std::wstring& path, InputFile& file) {
  // This is converted before the try: a path that fails here throws without the host being
  // abandoned.
  const std::u16string text = Pipe32Host::pathText(path, "Plugin::InputPipe32Process::ControlSection::openFile");
  try {
    process_.writeInt(Pipe32::kOpenFile);
    process_.writeString(text);
    const uint32_t handle = process_.readInt();
    // A zero handle ends the reply, and the file's fields keep their values.
    if (handle == 0) return 0;
    file.flags = process_.readInt();
    // Video fields come before sound fields, each group only when its flag is set, in the order
    // the host writes its reply.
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
    Pipe32Host::abandon(process_);
    throw;
  }
}

void InputPipe32Process::ControlSection::closeFile(uint32_t handle) {
  try {
    process_.writeInt(Pipe32::kCloseFile);
    // No reply is read for a close.
    process_.writeInt(handle);
  } catch (...) {
    Pipe32Host::abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::readVideo(uint32_t handle, int32_t frame, void* buffer, uint32_t size) {
  try {
    process_.writeInt(Pipe32::kReadVideo);
    process_.writeInt(handle);
    process_.writeInt(static_cast<uint32_t>(frame));
    // The capacity goes to the host and bounds readBlock, whose count may be smaller.
    process_.writeInt(size);
    return process_.readBlock(buffer, size);
  } catch (...) {
    Pipe32Host::abandon(process_);
    throw;
  }
}

uint32_t InputPipe32Process::ControlSection::readAudio(uint32_t handle, uint32_t start, uint32_t count, void* buffer,
                                                       uint32_t size) {
  try {
    process_.writeInt(Pipe32::kReadAudio);
    process_.writeInt(handle);
    process_.writeInt(start);
    process_.writeInt(count);
    process_.writeInt(size);
    return process_.readBlock(buffer, size);
  } catch (...) {
    Pipe32Host::abandon(process_);
    throw;
  }
}

}  // namespace Plugin

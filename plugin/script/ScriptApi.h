#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/lua/LuaLibrary.h"
#include "plugin/script/LuaInstance.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Media {
class AudioBuffer;
class ImageBuffer;
}  // namespace Media

namespace Render {
struct AudioSampleRange;
}  // namespace Render

namespace Plugin {

// The script API: the functions every state receives as globals ("_G") and in its table "obj". Each is a Lua C
// function that finds its run through the thread's current instance and calls Lua through that instance's
// language only.
class ScriptApi {
 public:
  using Body = int (*)(LuaInstance& instance, Platform::LuaState* state);

  // The two registration tables, in registration order, each ended by {nullptr, nullptr}.
  static const Platform::LuaReg* globalFunctions();
  static const Platform::LuaReg* objectFunctions();

  // A function body behind the boundary: arguments are read first (a missing or mistyped one is Lua's own
  // argument error), a LuaError it throws becomes a Lua error at the caller's position, and any other
  // exception ends the run (rethrown to the creator when the run returns).
  template <Body F>
  static int function(Platform::LuaState* state) {
    LuaInstance* instance = LuaInstance::currentLua();
    if (instance == nullptr) return 0;  // a finaliser running outside every run
    LuaInstance::StepResult result;
    LuaInstance::runStep(*instance, result, [instance, state] { return F(*instance, state); });
    return LuaInstance::finishStep(instance->api(), state, result);
  }

  // The camera values scripts read and write through obj.getoption / obj.setoption "camera_param".
  struct CameraParam {
    double x = 0, y = 0, z = 0, d = 0, tx = 0, ty = 0, tz = 0, rz = 0, ux = 0, uy = 0, uz = 0;
  };

  // What the API asks of services built elsewhere. Not installed: no export is running, no file's sound can be
  // read (getaudio on a file then returns nothing), pictures and movie frames are read straight from their
  // files for each call, file types are told by a fixed list of extensions, and no camera control takes
  // script values ("no camera control").
  struct Hooks {
    std::function<bool()> isSaving;
    // The samples of a sound file at the scene's audio rate: `count` samples from `position` (samples from the
    // file's start), or null when none can be read.
    std::function<std::shared_ptr<Media::AudioBuffer>(const std::wstring& path, int64_t position, int32_t count,
                                                      int32_t rate)>
        readAudio;
    // The image cache: the picture of an image file (index 0), or null when it cannot be read.
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& path)> loadImage;
    // The image cache: the frame of a movie file at a time in seconds, or null.
    std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& path, double seconds)> loadMovieFrame;
    // The input service: a movie file's length in seconds, 0 when it cannot be opened.
    std::function<double(const std::wstring& path)> movieLength;
    // The input service: whether it maps the file's extension to image readers, or to video readers.
    std::function<bool(const std::wstring& path)> isImageFile;
    std::function<bool(const std::wstring& path)> isVideoFile;
    // The camera control effect of a camera control object: its script values read or written; false when the
    // object's first effect is no camera control.
    std::function<bool(Edit::Object& camera, CameraParam& param)> getCameraParam;
    std::function<bool(Edit::Object& camera, const CameraParam& param)> setCameraParam;
  };
  static Hooks& hooks();

  // Argument reads that raise the run time's own argument error texts as a LuaError, so a body that already
  // holds objects with destructors never sees a long jump: a string (or a number, converted), a number (or a
  // numeric string), an integer likewise.
  static const char* checkString(LuaInstance& instance, Platform::LuaState* state, int index, size_t* length,
                                 const char* function);
  static std::string checkText(LuaInstance& instance, Platform::LuaState* state, int index, const char* function);
  static double checkNumber(LuaInstance& instance, Platform::LuaState* state, int index, const char* function);
  static Platform::LuaInteger checkInteger(LuaInstance& instance, Platform::LuaState* state, int index,
                                           const char* function);

  // Pushes a UTF-8 text (which may hold any byte).
  static void pushText(LuaInstance& instance, Platform::LuaState* state, const std::string& text);
};

}  // namespace Plugin

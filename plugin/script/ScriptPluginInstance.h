#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "system/Exception.h"

namespace Effect {
class EffectItemNumber;
class ScriptEffect;
class ScriptMovement;
struct ScriptFile;
}  // namespace Effect

namespace Media {
class ImageBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {
struct FramePosition;
class RenderContext;
class VideoRenderContext;
}  // namespace Render

namespace Plugin {

// One run of one script: the script text bound to the render context and to the effect or movement item it
// runs for, the image the script works on, and the values exchanged with the script through its "obj" table.
// The creator makes it, runs it once and destroys it; while it lives it is its thread's current instance, which
// the script API functions reach (they receive nothing but the interpreter state).
//
// The effect framework uses instances through the virtual operations only.
class ScriptPluginInstance {
 public:
  using ImageHolder = std::unique_ptr<Media::ResourceBuffer>;

  // The text-drawing state that every effect run starts from.
  struct FontState {
    std::wstring name;  // empty: the default font
    float size = 40.0f;
    int32_t type = 0;
    std::array<float, 4> color1{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> color2{0.0f, 0.0f, 0.0f, 1.0f};
  };

  ScriptPluginInstance();
  virtual ~ScriptPluginInstance();
  ScriptPluginInstance(const ScriptPluginInstance&) = delete;
  ScriptPluginInstance& operator=(const ScriptPluginInstance&) = delete;

  // Runs an effect script: variables in, the chunk, variables out. A failure throws; its text is the
  // script's error message.
  virtual void executeEffect(const std::string& script);
  // Runs a movement script and returns its first result as a number (0 when it returns none).
  virtual double executeMovement(const std::string& script);
  // The frame's values into the script's "obj" table, and the placement values back out of it.
  virtual void setFrameVariables();
  virtual void setObjectVariables();
  // The effect's items into the script (the prefix of the chunk and fields of "obj").
  virtual void setScriptVariables();
  // Fields of the table the variable steps work on.
  virtual double getFieldNumber(const char* name);
  virtual void setFieldNumber(const char* name, double value);
  virtual void setFieldBoolean(const char* name, bool value);

  // Takes ownership of the image (may be null), deleting the one it replaces.
  void setObjectImage(ImageHolder image);
  // The image the script left, handed to the creator.
  ImageHolder takeObjectImage();

  // The running effect, its video context, movement, item and target section; each throws "not effect
  // script." or "not movement script." at its own name when the instance runs for the other kind.
  Effect::ScriptEffect& getEffect() const;
  Render::VideoRenderContext& getRenderVideoTarget() const;
  const Effect::ScriptMovement& getMovement() const;
  const Effect::EffectItemNumber& getEffectItem() const;
  const Render::FramePosition& getTargetSection() const;

  // The number item a script names: "track" + name for a name starting with a digit, else "@local " + name,
  // when it is a number item; null otherwise. Without an effect it throws "not effect script.".
  Effect::EffectItemNumber* findTrackItem(const std::string& name) const;

  // The innermost alive instance of the calling thread, or null.
  static ScriptPluginInstance* current();
  // The text-drawing state of the calling thread's runs.
  static FontState& fontState();

  const Render::RenderContext* context = nullptr;
  ImageHolder objectImage;
  std::shared_ptr<Media::ResourceBuffer> drawTarget;
  std::shared_ptr<Media::ImageBuffer> pixelSnapshot;
  std::wstring message;
  float sceneChangeProgress = 0.0f;
  uint8_t drawn = 0;
  int32_t pixelSource = 0;
  int32_t pixelType = 0;
  const Effect::ScriptFile* scriptFile = nullptr;
  Render::VideoRenderContext* videoContext = nullptr;
  Effect::ScriptEffect* effect = nullptr;
  const Effect::ScriptMovement* movement = nullptr;
  const Effect::EffectItemNumber* item = nullptr;
  const Render::FramePosition* targetSection = nullptr;

 protected:
  // Makes this instance its thread's current one (the previous one is kept and restored by leaveCurrent).
  void enterCurrent();
  void leaveCurrent();

 private:
  ScriptPluginInstance* previous_ = nullptr;
};

}  // namespace Plugin

#pragma once

#include <memory>
#include <string>

namespace Effect {
class EffectItemNumber;
class ScriptEffect;
class ScriptMovement;
}  // namespace Effect

namespace Render {
struct FramePosition;
class RenderContext;
class VideoRenderContext;
}  // namespace Render

namespace Plugin {

class ScriptPluginInstance;

// A script language: it makes the instances that run one script once. The registry of languages is the
// script service; script effects and movements keep the language their header names.
//
// The class is used by the effect framework through its virtual operations only, so it needs no library.
class ScriptPlugin {
 public:
  ScriptPlugin(std::wstring displayName, std::string key, std::wstring moduleFileName)
      : displayName(std::move(displayName)), key(std::move(key)), moduleFileName(std::move(moduleFileName)) {}
  virtual ~ScriptPlugin() = default;
  ScriptPlugin(const ScriptPlugin&) = delete;
  ScriptPlugin& operator=(const ScriptPlugin&) = delete;

  // A movement script run for the item at a frame position (the progress the time control reads) with the
  // caller's render context. The instance holds the language's lock until it is destroyed.
  virtual std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                       const Effect::EffectItemNumber& item,
                                                                       const Render::FramePosition& targetSection,
                                                                       const Render::RenderContext* context) = 0;
  // An effect script run for the effect with the frame's video context.
  virtual std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::ScriptEffect& effect,
                                                                     Render::VideoRenderContext* context) = 0;

  std::wstring displayName;     // in log lines
  std::string key;              // what script headers name
  std::wstring moduleFileName;  // the library the language loads
};

}  // namespace Plugin

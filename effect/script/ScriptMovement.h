#pragma once

#include <string>

#include "effect/MovementBase.h"
#include "effect/script/ScriptFile.h"
#include "plugin/script/ScriptInstance.h"

namespace Effect {

// A movement whose value comes from a Lua script section (a track-bar script). Its header chooses which
// movement options it offers; at every evaluation of an item that uses it the script runs once and its first
// result is the item's value.
class ScriptMovement : public MovementBase, public Plugin::ScriptInstance {
 public:
  // One value per object point, no speed options, two-point offered and off, editable points, in the menu.
  ScriptMovement(std::wstring movementName, std::string script, std::wstring folder, std::wstring path = {});

  // Runs the script for the item at the position; a failure is logged ("script exception: %s") and gives 0.
  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;

  // Reads the movement directives of the header. Errors reach the caller (the registration).
  void makeScriptParams(std::wstring* menuLabel, const char* defaultPluginKey);
  // A reload: the new text; the header is not read again.
  void replaceScriptText(std::string text) { file.script = std::move(text); }

  const ScriptFile& getScriptFile() const { return file; }

 private:
  ScriptFile file;
};

}  // namespace Effect

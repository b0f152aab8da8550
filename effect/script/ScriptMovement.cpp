/*
 * Implements a movement driven by a script section. The constructor stores the section in a
 * ScriptFile; makeScriptParams reads the header into the movement's settings and picks the
 * language. getValue then runs the whole script through a new plugin instance on every evaluation.
 * makeScriptParams must have set the plugin first, or every value is 0.
 */
#include "effect/script/ScriptMovement.h"

#include "effect/script/ScriptFileParser.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {

ScriptMovement::ScriptMovement(std::wstring movementName, std::string script, std::wstring folder, std::wstring path)
    : MovementBase(nullptr, -1, -1, -1, 0, {}, true, true, false) {
  file.name = std::move(movementName);
  file.script = std::move(script);
  file.folder = std::move(folder);
  file.path = std::move(path);
  // name points into file.name's buffer, so it stays valid only while file.name is not reassigned.
  name = file.name.c_str();
}

double ScriptMovement::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                                const Render::RenderContext* context) const {
  try {
    if (!file.plugin) {
      throw System::Exception::fromMessage("Effect::ScriptMovement::getValue", "not found script plugin.");
    }
    // A fresh instance per call: no script state carries over from one evaluated frame to the
    // next.
    std::unique_ptr<Plugin::ScriptPluginInstance> instance =
        file.plugin->createMovementInstance(*this, item, position, context);
    return instance->executeMovement(file.script);
  } catch (const std::exception& e) {
    // Every failure, a missing plugin included, is logged and yields 0.0 rather than propagating
    // to the render.
    System::Log::warn("Effect::ScriptMovement::getValue", "script exception: %s", e.what());
    return 0.0;
  }
}

void ScriptMovement::makeScriptParams(std::wstring* menuLabel, const char* defaultPluginKey) {
  using P = ScriptFileParser;
  bool pluginChosen = false;
  P::forEachHeaderLine(file.script, [&](const std::string& line) {
    std::string rest;
    if (line.compare(0, 7, "--speed") == 0 && P::afterColon(line, rest)) {
      const std::vector<std::string> f = P::splitFields(rest);
      // A flag is 1 only if its field exists, is non-empty and parses above zero. "--speed:1,0"
      // gives accelerate 1 and decelerate 0; "--speed:" gives one empty field, so both are 0.
      const auto flag = [&f](size_t i) { return i < f.size() && !f[i].empty() && System::toInt(f[i]) > 0 ? 1 : 0; };
      accelerate = flag(0);
      decelerate = flag(1);
    } else if (line.compare(0, 10, "--twopoint") == 0) {
      twoPoint = 2;
    } else if (line.compare(0, 7, "--param") == 0 && P::afterColon(line, rest)) {
      const std::vector<std::string> f = P::splitFields(rest);
      // splitFields always returns at least one field, so f[0] exists. Each "--param" line appends
      // one default in header order, and "--param:" appends 0.0.
      defaultParams.push_back(f[0].empty() ? 0.0 : System::toDouble(f[0]));
    } else if (line.compare(0, 13, "--timecontrol") == 0) {
      timeControl = true;
      editablePoints = false;
    } else if (line.compare(0, 8, "--script") == 0 && P::afterColon(line, rest)) {
      // The key is the text after the colon, untrimmed. Any "--script" line counts as a choice,
      // even if no plugin is found for it.
      file.plugin = scriptService->findScriptPlugin(rest.c_str());
      pluginChosen = true;
    } else if (line.compare(0, 7, "--label") == 0 && P::afterColon(line, rest)) {
      if (menuLabel != nullptr) *menuLabel = System::utf8ToWide(rest);
    } else if (line.compare(0, 13, "--information") == 0 && P::afterColon(line, rest)) {
      file.information = System::utf8ToWide(rest);
    }
  });
  // The default key is used only when the header had no "--script" line at all.
  if (!pluginChosen) file.plugin = scriptService->findScriptPlugin(defaultPluginKey);
}

}  // namespace Effect

#pragma once

#include <string>

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Component {

// Saves an object or one effect as an alias in %Alias%: asks for the name and menu label, asks before
// replacing an alias of that name, writes the file and has the registry list the aliases again, so the new one
// is offered at once. The object setting window's block menu saves objects without their frames, the
// timeline's object menu with them.
//
// A file is composed whole before it replaces the previous one, so a failed write leaves no partial alias and
// the old file (if any) as it was; only a written alias is registered.
class EffectAlias {
 public:
  EffectAlias() = delete;

  // True when an alias was written.
  static bool createObjectAlias(const Edit::Object& object, bool withFrames);
  static bool createEffectAlias(Effect::EffectBase& effect);

  // The writers, without dialogs or registration; they throw on failure.
  // "[Object]", the frames when asked ("frame"), the flags, then every effect as "[Object.n]".
  static void saveObjectAlias(const std::wstring& path, const Edit::Object& object, bool withFrames);
  // The effect alone as "[Effect.0]".
  static void saveEffectAlias(const std::wstring& path, const Effect::EffectBase& effect);
};

}  // namespace Component

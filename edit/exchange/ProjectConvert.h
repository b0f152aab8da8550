#pragma once

#include <string>

#include "system/IniFile.h"

namespace Edit {

class Object;
class Scene;

// Import of the earlier generation's object-exchange text files ("sto", ini text in the ANSI code page): one
// timeline as a new scene. Effect names and track values of that generation are translated through tables of
// the effect settings ("OldScript", "OldScript.<script host>", "OldScript.trackmode"). Nothing writes the format.
class ProjectConvert {
 public:
  // Fills a fresh scene from the file: the header "strata" (a missing or bad one throws), then the objects [0],
  // [1] ... up to the first missing section. An object that fails is left out and the user is told once at the
  // end; an object whose "chain" is set extends the object before it on its layer when it starts right after it.
  static void loadSceneFromSto(Scene& scene, const std::wstring& path);
  // Flags ("camera", "overlay") and the effects "<section>.0", "<section>.1" ... of an object; none throws
  // "no effect defined.", and a first effect that is a filter for pictures throws "filter object not support"
  // unless "overlay" is set.
  static void loadEffectStoFile(Object& object, const System::IniFile& store, const std::string& section);
  // Joins a chained object to the object before it: the previous object runs on to the new one's end with a
  // section point where the new one started, and takes the new one's last values. False (nothing changed) unless
  // both lie on one layer, the new one starts right after the previous one and a point can be added there.
  static bool appendChainObject(Object& object, Object& previous);
  // The current effect name for an effect section ("_name", or a script host's "name" or built-in "type").
  static std::wstring convertEffectName(const System::IniFile::SectionRef& section);
  // "start,end,mode[@movement][,parameter]" as "start,end,movement,flags[|parameter]", the numeric item's own
  // form. Fewer than three fields stay as they are; a mode that is no number throws.
  static std::string convertTrackValue(const std::string& text);
};

}  // namespace Edit

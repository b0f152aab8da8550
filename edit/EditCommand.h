#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
class EffectItemNumber;
}  // namespace Effect

namespace Edit {

class Object;
class UpdateSection;

// The editing commands of the menus, the timeline, the preview and the setting windows. Each logs its line,
// changes the current scene inside one update section with the flags of its change, records one undo record
// per target before changing it, and lets the section's end refresh and notify. Commands that act on "the
// target objects" take the scene's selection, else the focused object when it lies in the scene. A command
// with nothing to change leaves no undo step. The commands keep no state.
class EditCommand {
 public:
  using Initializer = std::function<void(const std::shared_ptr<Object>& object, UpdateSection& section)>;
  using ObjectList = std::vector<std::shared_ptr<Object>>;

  EditCommand() = delete;

  // Objects.
  // A new object of the named effect at layer and frame (moved past occupied frames), focused; the initializer
  // runs inside the section. An unknown effect throws after the section closed.
  static std::shared_ptr<Object> createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                                              const Initializer& initializer = {});
  // A new object from an object or effect alias file; a failure posts "エイリアスの読み込みに失敗しました".
  static std::shared_ptr<Object> loadObject(const std::wstring& path, int32_t layer, int32_t frame);
  // Objects from dropped files, all at one frame on successive layers from `layer`, as one undo step: an
  // ".object" file through the alias loader, a media file as an object of its source effect that is handed the
  // file. A file that is no readable regular file or that no source serves ends the drop with "このファイルには
  // 対応していません" (the objects before it stay); an alias that fails to load is left out with "エイリアスの読み
  // 込みに失敗しました"; files past the last layer are left out and logged. No object is left half made. The last
  // one made is focused. What each file becomes is found out before the edit lock is taken. Answers how many were
  // made.
  static int32_t createObjectsFromFiles(const std::vector<std::wstring>& paths, int32_t layer, int32_t frame);
  // A new scene shaped after a media file, holding one object that shows it.
  static bool createSceneFromFile(const std::wstring& path);
  // The initializer that hands a media file to a new object's source effect.
  static Initializer fileInitializer(const std::wstring& path);
  static void deleteObject();
  static void copyObject();
  static void pasteObject(int32_t layer, int32_t frame);
  // At the timeline's pointer when it lies over the layer area, else near the copied objects' own frames.
  static void pasteObject();
  // Copies of the target objects at the same frames, on the nearest layers below where they overlap nothing,
  // regrouped; the object clipboard is not touched.
  static void duplicateObject();
  static void setGroup();
  static void clearGroup();

  // Sections and timing.
  static void splitObject(int32_t frame);
  static void createSection(const std::shared_ptr<Object>& object, int32_t frame);
  static void createSection(int32_t frame);
  static void deleteSection(const std::shared_ptr<Object>& object, int32_t point);
  static void deleteSection(int32_t frame);
  static void insertNullFrame(int32_t frame);
  static void changeObjectLength();
  static void moveCursorToTime();
  static void moveCursorNextSection();
  static void moveCursorPrevSection();
  // The delete-point test of the menus: the frame starts a section other than the first and a longer section
  // follows.
  static bool canDeleteSection(const Object& object, int32_t frame);

  // Effects, flags and views.
  static void setEffect(const std::shared_ptr<Object>& object, const std::wstring& effectName,
                        const std::shared_ptr<Effect::EffectBase>& anchor, bool replace);
  static void loadEffect(const std::shared_ptr<Object>& object, const std::wstring& path,
                         const std::shared_ptr<Effect::EffectBase>& anchor, bool replace);
  // Takes an effect out of the object's chain (the block menu's "remove filter").
  static void removeEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect);
  static void setEnableEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                              bool enable);
  static void setEnableObject(const ObjectList& objects, bool enable);
  static void setEnableTargetObject(const std::shared_ptr<Object>& object, bool enable);
  static void setLockEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                            bool lock);
  static void setLockObject(const ObjectList& objects, bool lock);
  static void setLockTargetObject(const std::shared_ptr<Object>& object, bool lock);
  static void setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable);
  static void setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable);
  static void setMovement(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                          const std::wstring& movementName);
  static void toggleMovementFlag(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                 uint32_t flag);
  static void setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                  const std::vector<double>& parameters);
  static void inputMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item);
  static void setLayerRangeToSelection();
  // Toggles the timeline's tempo grid setting (the window's own value, held by it) and logs the new state.
  static void setTempoGrid(int& shown);
  static void setCameraGrid(bool enable);
  static void setCameraFreeView(bool enable);
  static void setVisibleClippingObjectView(bool enable);
};

}  // namespace Edit

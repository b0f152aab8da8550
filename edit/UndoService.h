#pragma once

#include <memory>
#include <vector>

#include "edit/UndoHistory.h"
#include "system/Config.h"
#include "system/Service.h"

namespace Component {
class ColorSetting;
}  // namespace Component

namespace Effect {
class EffectBase;
class EffectItemText;
}  // namespace Effect

namespace Edit {
class Layer;
class Object;
class UpdateSection;
}  // namespace Edit

namespace Undo {

// Turns the editing of a scene into undoable steps: operations push records of their targets before changing
// them; the update section's end commits the records whose targets really changed as one step of the current
// scene's history. Undo and redo apply whole steps inside an update section of their own.
class UndoService {
 public:
  UndoService();
  ~UndoService();
  UndoService(const UndoService&) = delete;
  UndoService& operator=(const UndoService&) = delete;

  // The start of a step inside an update section: the first call sets the section's undoRecorded flag and
  // recording, and drops whatever was pending; later calls in the same section do nothing.
  void beginRecord(Edit::UpdateSection& section);
  // The start of a step without a section (interactive drags): recording on, pending records dropped.
  void beginRecord();
  // Closes the step: the records whose targets changed become the newest step (discarding the undone ones).
  void commit();
  void undo();
  void redo();
  // Undo and redo for the text window: only a step that changed nothing but this text item.
  void undoText(const Effect::EffectItemText& item);
  void redoText(const Effect::EffectItemText& item);
  static bool isOnlyEffectItem(const UndoHistory::Step& step, const Effect::EffectItemText& item);

  // Push operations: each makes one record with its "before" state and appends it to the pending list.
  void pushObjectUndoUpdate(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoCreate(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoDelete(const std::shared_ptr<Edit::Object>& object);
  // The offsets, then one effect record per effect of the chain.
  void pushObjectUndoSection(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoGroup(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoEffect(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoFlag(const std::shared_ptr<Edit::Object>& object);
  void pushObjectUndoLayerRange(const std::shared_ptr<Edit::Object>& object);
  void pushEffectUndoUpdate(const std::shared_ptr<Effect::EffectBase>& effect);
  void pushLayerUndoUpdate(const std::shared_ptr<Edit::Layer>& layer);
  // The layer header's move, insert and delete records (before: the index; -1 for an inserted layer).
  void pushLayerUndoMove(const std::shared_ptr<Edit::Layer>& layer);
  void pushLayerUndoCreate(const std::shared_ptr<Edit::Layer>& layer);
  void pushLayerUndoDelete(const std::shared_ptr<Edit::Layer>& layer);
  // The colour window's colours, through a new handle on the window.
  void pushColorSettingUndoUpdate(const std::shared_ptr<Component::ColorSetting>& colorSetting);
  // Appends a record whose "before" the caller captured.
  void push(std::unique_ptr<UndoItem> item);

  // The settings group "Undo".
  System::Config config{"Undo"};
  int undoMax = 100;

  // The current scene's history (set by the edit service), or null.
  UndoHistory* history = nullptr;
  std::vector<std::unique_ptr<UndoItem>> pending;
  bool modified = false;
  bool recording = false;

 private:
  System::Config::Int undoMaxParameter_{config, "UndoMax", &undoMax, 100};
  System::Config::AutoSave autoSave_{config};

  template <class Target, class State>
  void pushRecord(const std::shared_ptr<Target>& target);
  // Applies a step inside an update section; textOnly keeps the section to the text window's refresh.
  void apply(UndoHistory::Step& step, bool backwards, bool textOnly);
};

// The mix-in through which windows and commands reach the service.
class UndoInstance : public System::ServiceRef<UndoService> {
 public:
  UndoService& undoService() const { return get(); }
};

}  // namespace Undo

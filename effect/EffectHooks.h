#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {

class EffectBase;
class EffectItem;

// What the effect framework asks of the layers that are built on it (edit model, media, plug-ins, windows).
// kv_effect links none of them: each layer installs its part at start-up, before the effect registry is made.
// An operation whose hook is not installed fails with "not implement." or answers "none", as each comment says.
struct EffectHooks {
  // Setting-window controls: makes the control of an item inside an effect's block. Not installed: no control.
  std::function<std::shared_ptr<Component::EffectItemBaseControl>(Component::EffectSetting& block,
                                                                  EffectBase& effect, EffectItem& item)>
      createControl;
  // Gives the control of an item inside an effect's block an action for the mouse resting on its row (replacing
  // any earlier one). Not installed, or the item has no control: nothing happens.
  std::function<void(Component::EffectSetting& block, const EffectItem& item, std::function<void()> action)>
      setControlHover;

  // Edit commands run by menu entries. Not installed: the entry operation throws "not implement.".
  std::function<void(const std::wstring& effectName, int32_t layer, int32_t frame)> createObject;
  std::function<void(const std::wstring& aliasPath, int32_t layer, int32_t frame)> loadObject;
  std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& effectName,
                     const std::shared_ptr<EffectBase>& reference, bool replace)>
      setEffect;
  std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& aliasPath,
                     const std::shared_ptr<EffectBase>& reference, bool replace)>
      loadEffect;

  // The legacy exchange form of a numeric value ("start,end,mode[,parameter]") turned into the numeric
  // item's own text form. Not installed: legacy numeric values are read as they are.
  std::function<std::string(const std::string& legacyTrack)> convertTrackValue;

  // Runs a change of registry data that the windows show (the preset colours) inside an update section of the
  // edit model, whose end refreshes the windows. Not installed: the change runs by itself.
  std::function<void(const std::function<void()>& change)> runUpdateSection;

  // Scenes of the open project, for scene and mask items. Not installed: no scene exists.
  std::function<std::optional<std::wstring>(int32_t sceneId)> findSceneName;
  std::function<std::optional<int32_t>(const std::wstring& sceneName)> findSceneId;

  // Figure names of the shared drawing resources (option values 0, 1, 2 ...). Not installed: no figures.
  std::function<std::vector<std::wstring>()> figureNames;
  // Installed font families in menu order, and the default family. Not installed: no fonts.
  std::function<std::vector<std::wstring>()> fontFamilies;
  std::function<std::wstring()> defaultFontFamily;

  // Media files, for dropped files. Not installed: no file is droppable and none opens.
  struct MediaInfo {
    bool video = false;
    bool audio = false;
    int64_t frameCount = 0;
  };
  std::function<bool(const std::wstring& extension)> isVideoExtension;
  std::function<bool(const std::wstring& extension)> isAudioExtension;
  std::function<bool(const std::wstring& path)> canLoadSvg;
  std::function<std::optional<MediaInfo>(const std::wstring& path)> openMedia;

  // The process-wide hooks.
  static EffectHooks& get();
};

}  // namespace Effect

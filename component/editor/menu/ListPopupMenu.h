#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {
class EffectBase;
class EffectItemNumber;
class PresetColorDefine;
}  // namespace Effect

namespace Media {
class FontDefine;
}  // namespace Media

namespace Window {
class BaseMenu;
}  // namespace Window

// The menus that list the entries of a registry: effects and aliases, movements, time-control presets, preset
// colours and fonts. Each builder appends to a menu its caller owns (a popup menu or a sub-menu of one), in the
// registry's menu order, hidden entries left out; the chosen item's action runs once the caller's popup has
// closed. The builders keep nothing between calls: a second call on one menu appends a second set.
namespace Menu {

// Kind selectors of the object and effect menus: what can become an object, and the filters with the effect
// aliases. The kinds 1 (input) and 2 (output) select themselves.
inline constexpr uint8_t kObjectSelector = 200;
inline constexpr uint8_t kFilterSelector = 201;

// Grouped by menu label. Effects and aliases that pass the selector; the chosen one becomes an object at the
// layer and frame.
void insertObjectMenu(Window::BaseMenu& menu, int32_t layer, int32_t frame, uint8_t selector);
// Effects and aliases that pass the selector and suit the medium; the chosen one is added to the object after
// the reference effect (none: the chain decides). With selector 1 the object's input effect is checked, with
// selector 2 the output effect that follows an input.
void insertEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object, uint8_t selector,
                      uint8_t medium, const std::shared_ptr<Effect::EffectBase>& reference);
// The movements the item offers (its own filter applied), the current one checked; the chosen one becomes the
// item's movement.
void insertMovementMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                        Effect::EffectItemNumber& item);
// The time-control presets; the chosen preset's values go to apply.
void insertMovementParamsMenu(Window::BaseMenu& menu, std::function<void(const std::vector<double>& values)> apply);
void insertPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine& color)> choose);
// The font whose name equals currentName exactly is checked.
void insertFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine& font)> choose,
                    const std::wstring& currentName);

// The effects that can take the current effect's place: registered effects of one kind whose medium suits the
// current effect's and whose menu label is exactly the current one's, directly in the menu, each a radio item,
// the current effect's checked. Nothing is listed when the current effect's class is not registered.
// Filters: the chosen filter replaces the current one.
void insertFilterEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            const std::shared_ptr<Effect::EffectBase>& current);
// Inputs: the chosen input becomes the object's input.
void insertInputEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                           const std::shared_ptr<Effect::EffectBase>& current);
// Controls of the camera-control and scene-change types: the chosen one becomes the object's control.
void insertControlEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                             const std::shared_ptr<Effect::EffectBase>& current);

}  // namespace Menu

#pragma once

#include <memory>

#include "effect/MenuDefineBase.h"

namespace Effect {

class MovementBase;

// One registered movement: its menu entry (group "Movement", named by the movement's name) and the movement.
class MovementDefine : public Menu::MenuDefineBase {
 public:
  MovementDefine(std::shared_ptr<MovementBase> movement, int32_t order);

  std::wstring getName() override;
  // Translated while a language is active.
  std::wstring getDisplayName() override;

  std::shared_ptr<MovementBase> movement;
};

}  // namespace Effect

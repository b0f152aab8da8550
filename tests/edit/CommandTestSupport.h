#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "EditTestSupport.h"
#include "ModelSnapshot.h"
#include "QueueLoop.h"
#include "edit/EditCommand.h"
#include "edit/EditHooks.h"
#include "support/LogCapture.h"
#include "system/Text.h"

namespace kvtest {

// The edit service with a queue for posted error boxes, empty hooks and a log capture; helpers that check
// that a command's step undoes and redoes to exactly the states before and after it.
class CommandTest : public EditTest {
 public:
  using Spans = std::vector<std::tuple<int32_t, int32_t, int32_t>>;  // layer, start, end

  CommandTest() { Edit::EditHooks::get() = {}; }
  ~CommandTest() override { Edit::EditHooks::get() = {}; }

  // Every placed object by row: (layer, start, end).
  Spans objects() {
    Spans out;
    for (int32_t r = 0; r < scene().getLayerCount(); ++r) {
      for (const auto& object : scene().getSceneLayer(r).objects) out.emplace_back(r, object->start, object->end);
    }
    return out;
  }
  // Runs a command that must add exactly one step; undo gives the state before, redo the state after.
  void expectOneStep(const std::function<void()>& command, const std::string& label = {}) {
    const std::string before = snapshot(scene());
    // A new step replaces the undone ones.
    const int32_t steps = scene().undoHistory.getStepCount() - scene().undoHistory.undoneCount;
    command();
    const std::string after = snapshot(scene());
    EXPECT_NE(before, after) << label;
    ASSERT_EQ(scene().undoHistory.getStepCount(), steps + 1) << label;
    ASSERT_EQ(scene().undoHistory.undoneCount, 0) << label;
    undo().undo();
    EXPECT_EQ(snapshot(scene()), before) << label;
    undo().redo();
    EXPECT_EQ(snapshot(scene()), after) << label;
  }
  // Runs a command that must change nothing and record nothing.
  void expectNoChange(const std::function<void()>& command, const std::string& label = {}) {
    const std::string before = snapshot(scene());
    const int32_t steps = scene().undoHistory.getStepCount();
    const bool modified = undo().modified;
    command();
    EXPECT_EQ(snapshot(scene()), before) << label;
    EXPECT_EQ(scene().undoHistory.getStepCount(), steps) << label;
    EXPECT_EQ(undo().modified, modified) << label;
  }
  // Log texts are UTF-8.
  bool logged(const std::string& place, const std::wstring& text) {
    return log.contains("INFO", "Edit::EditCommand::" + place, System::wideToUtf8(text));
  }
  void select(std::initializer_list<std::shared_ptr<Edit::Object>> list) {
    edit().clearSelectObject(false);
    for (const auto& object : list) edit().addSelectObject(object, false);
  }

  QueueLoop loop;
  LogCapture log;
};

}  // namespace kvtest

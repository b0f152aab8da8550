/*
 * Tests the edit service's locking: read sections, which render passes take, and update sections,
 * which edits take, hold each other off. Several read sections may be open at once, and a waiting
 * edit goes before read sections that arrive after it. The last tests check what the end of an
 * update section runs, in what order, and whether the lock is still held at each step. Each test
 * starts a SectionThread that tries to open a section, uses waitUntilBlocked and `done` to see
 * whether it got past, then releases the main thread's section and joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "EditTestSupport.h"
#include "edit/EditHooks.h"
#include "support/BlockingThread.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

using SectionThread = kvtest::BlockingThread;

TEST_F(EditTest, AReadSectionHoldsOffAnUpdateSection) {
  std::atomic<bool> updated{false};
  // Held through a pointer so the section can be closed in the middle of the test.
  std::unique_ptr<Edit::ReadSection> read(new Edit::ReadSection(edit().beginReadSection()));
  SectionThread writer([&] {
    auto section = edit().beginUpdateSection();
    updated = true;
  });
  writer.waitUntilBlocked();
  EXPECT_FALSE(updated);
  // Closing the read section is what lets the writer through.
  read.reset();
  writer.join();
  EXPECT_TRUE(updated);
}

TEST_F(EditTest, AnUpdateSectionHoldsOffReadSections) {
  std::atomic<bool> read{false};
  std::optional<SectionThread> reader;
  {
    auto section = edit().beginUpdateSection();
    // Started while the update section is open, so the reader must wait for it.
    reader.emplace([&] {
      auto pass = edit().beginReadSection();
      read = true;
    });
    reader->waitUntilBlocked();
    EXPECT_FALSE(read);
  }
  reader->join();
  EXPECT_TRUE(read);
  // Several read sections may be open at once.
  auto first = edit().beginReadSection();
  SectionThread second([&] { auto pass = edit().beginReadSection(); });
  second.join();
  // A second read section opens while `first` is still held.
  EXPECT_TRUE(second.done);
}

TEST_F(EditTest, AReadSectionThatWaitedForAnEditSeesTheSceneTheEditMadeCurrent) {
  int32_t seen = -1;
  std::optional<SectionThread> reader;
  {
    auto section = edit().beginUpdateSection();
    reader.emplace([&] {
      auto pass = edit().beginReadSection();
      seen = pass.scene->id;
    });
    reader->waitUntilBlocked();
    // Both the section's scene and the current scene are set before it closes, so the waiting
    // reader opens on scene 2.
    section.setScene(2);
    edit().setCurrentScene(2);
  }
  reader->join();
  EXPECT_EQ(seen, 2);
}

TEST_F(EditTest, AWaitingEditGoesBeforeNewReadSections) {
  std::mutex mutex;
  std::vector<std::string> order;
  const auto note = [&](const char* who) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(who);
  };
  std::unique_ptr<Edit::ReadSection> longPass(new Edit::ReadSection(edit().beginReadSection()));
  SectionThread writer([&] {
    auto section = edit().beginUpdateSection();
    note("edit");
  });
  writer.waitUntilBlocked();
  // Started after the writer is already waiting.
  SectionThread nextPass([&] {
    auto pass = edit().beginReadSection();
    note("pass");
  });
  nextPass.waitUntilBlocked();
  // The new read section must not get ahead of the waiting edit.
  EXPECT_FALSE(nextPass.done) << "a new read section overtook the waiting edit";
  longPass.reset();
  writer.join();
  nextPass.join();
  EXPECT_EQ(order, (std::vector<std::string>{"edit", "pass"}));
}

TEST_F(EditTest, TheEndOfASectionRunsInItsOrder) {
  auto object = add(names::kImage, 0, 0, 10);
  edit().setFocusObject(object);
  std::vector<std::string> steps;
  // Whether a render pass could start now: a probe thread tries a read section.
  std::vector<std::unique_ptr<SectionThread>> probes;
  // True when a new read section cannot open now; every probe is kept and joined after the section
  // ends.
  const auto lockHeld = [&] {
    probes.push_back(std::make_unique<SectionThread>([&] { auto pass = edit().beginReadSection(); }));
    probes.back()->waitUntilBlocked();
    return !probes.back()->done;
  };
  events().focusObjectListeners.push_back([&](std::shared_ptr<Edit::Object>& focused) {
    steps.push_back(std::string("focus ") + (focused ? "object" : "none") + " locked=" + (lockHeld() ? "1" : "0") +
                    " steps=" + std::to_string(scene().undoHistory.getStepCount()));
  });
  Edit::EditHooks::get().refreshSettingWindows = [&](Edit::UpdateSection& section) {
    steps.push_back(std::string("windows locked=") + (section.isLocked() ? "1" : "0"));
  };
  // Opening a read section here and joining it shows that the lock is already free when object
  // listeners run.
  events().objectUpdateListeners.push_back([&](std::shared_ptr<Edit::Object>& changed) {
    // A render pass starts at once: joining its probe returns.
    SectionThread probe([&] { auto pass = edit().beginReadSection(); });
    probe.join();
    steps.push_back(std::string("object ") + (changed ? "given" : "any") + " locked=0");
  });
  events().layerUpdateListeners.push_back([&] { steps.push_back("layer"); });
  events().currentSceneListeners.push_back([&](int id) { steps.push_back("scene " + std::to_string(id)); });
  int stops = 0;
  Edit::EditHooks::get().stopPlayback = [&] { ++stops; };
  const int32_t before = scene().undoHistory.getStepCount();
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    section.notifyObject = true;
    section.notifyLayer = true;
    // The section ends by switching to scene 3, announced last.
    section.setScene(3);
    undo().beginRecord(section);
    undo().pushObjectUndoDelete(object);
    scene().markObjectRow(*object, false, true);
    object->layer = -1;
  }
  // Clears the hooks so no later call reaches lambdas that capture this test's locals.
  Edit::EditHooks::get() = {};
  for (auto& probe : probes) probe->join();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(scene().focusObject, nullptr);
  EXPECT_TRUE(scene().getSceneLayer(0).objects.empty());
  // Focus is cleared while the lock is still held and before the undo step is counted. The
  // settings windows then refresh with the section unlocked, followed by object, layer and scene
  // notifications.
  EXPECT_EQ(steps, (std::vector<std::string>{"focus none locked=1 steps=" + std::to_string(before), "windows locked=0",
                                             "object any locked=0", "layer", "scene 3"}));
  EXPECT_EQ(scene().undoHistory.getStepCount(), before + 1);
}

TEST_F(EditTest, ASectionWithoutFlagsOnlyLocks) {
  const std::string before = std::to_string(scene().undoHistory.getStepCount());
  int fired = 0;
  events().objectUpdateListeners.push_back([&](std::shared_ptr<Edit::Object>&) { ++fired; });
  events().currentSceneListeners.push_back([&](int) { ++fired; });
  { auto section = edit().beginUpdateSection(); }
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(std::to_string(scene().undoHistory.getStepCount()), before);
  // Listeners may open sections of their own: the lock is free by then.
  events().objectUpdateListeners.push_back([&](std::shared_ptr<Edit::Object>&) {
    // Runs only on the first notification, so opening a nested section there must not deadlock.
    if (fired == 1) auto nested = edit().beginUpdateSection();
  });
  {
    auto section = edit().beginUpdateSection();
    section.notifyObject = true;
  }
  EXPECT_EQ(fired, 1);
}

}  // namespace

/*
 * Checks the modal message boxes of the Dialog functions through the fixture's scripted prompt,
 * which records each box it is asked to show and answers from a queue. The fixture installs the
 * dialog error report before each test and removes it, together with the stop-playback hook,
 * afterwards. The tests cover the caption, icon, buttons, owner and translation of each kind of
 * box, the stopping of playback before a box opens, and boxes posted from another thread, which
 * reach the prompt only while the message loop of the user interface thread runs.
 */
#include "window/MessageBoxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "edit/EditHooks.h"
#include "support/LogCapture.h"
#include "system/ErrorReport.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "system/TranslateService.h"
#include "window/WindowTest.h"

using Prompt = Platform::ModalPrompt;

namespace {

class MessageBoxesTest : public kvtest::WindowFixture {
 protected:
  void SetUp() override {
    kvtest::WindowFixture::SetUp();
    Dialog::installErrorReport();
  }
  void TearDown() override {
    // Both hooks are global, so they are reset before the base teardown to keep one test's
    // handlers out of the next.
    System::ErrorReport::install(nullptr, nullptr);
    Edit::EditHooks::get().stopPlayback = nullptr;
    kvtest::WindowFixture::TearDown();
  }
  // Runs the loop until the prompt was asked count times or two seconds have passed.
  void waitForBoxes(size_t count) {
    // The two second limit keeps a box that never arrives from hanging the test; the caller's size
    // assertion then reports it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    System::MessageLoop::current()->waitDiscardingInput(
        [&] { return prompt.shown.size() >= count || std::chrono::steady_clock::now() > end; }, 5, 0);
  }
};

}  // namespace

TEST_F(MessageBoxesTest, EachBoxHasItsCaptionIconButtonsAndTranslation) {
  System::Service<Translate::TranslateService>::acquire();
  auto& translate = *System::Service<Translate::TranslateService>::get();
  // Each text is mapped to itself with a "T:" prefix, so a translated box is easy to tell from an
  // untranslated one.
  for (const wchar_t* text : {L"wide error 7", L"sure?", L"done", L"narrow error 7", L"boom"})
    translate.message.map[text] = std::wstring(L"T:") + text;
  Translate::TranslateService::active = true;

  kvtest::LogCapture log;
  Dialog::showError("narrow error %d", 7);
  Dialog::showError(L"wide error %d", 7);
  // Answers are used in order: the first confirm gets Ok and returns true, the second gets Cancel
  // and returns false.
  prompt.answers = {Prompt::AnswerOk, Prompt::AnswerCancel};
  EXPECT_TRUE(Dialog::showConfirm(L"sure?"));
  EXPECT_FALSE(Dialog::showConfirm(L"sure?"));
  Dialog::showInformation(L"done");
  Dialog::showException(std::runtime_error("boom"));
  Translate::TranslateService::active = false;
  System::Service<Translate::TranslateService>::release();

  struct Expected {
    const wchar_t* caption;
    const wchar_t* text;
    Prompt::Icon icon;
    int buttons;
  };
  // The caption shared by every box except the exception box, which adds " : Application
  // Exception" to it.
  const wchar_t* plain = L"Korvane Laystra";
  const Expected expected[] = {
      {plain, L"narrow error 7", Prompt::Icon::Error, Prompt::Ok},  // narrow texts are not translated
      {plain, L"T:wide error 7", Prompt::Icon::Error, Prompt::Ok},
      {plain, L"T:sure?", Prompt::Icon::Warning, Prompt::OkCancel},
      {plain, L"T:sure?", Prompt::Icon::Warning, Prompt::OkCancel},
      {plain, L"T:done", Prompt::Icon::Information, Prompt::Ok},
      {L"Korvane Laystra : Application Exception", L"boom", Prompt::Icon::Error, Prompt::Ok},
  };
  ASSERT_EQ(prompt.shown.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Prompt::Message& box = prompt.shown[i];
    EXPECT_EQ(box.caption, expected[i].caption) << i;
    EXPECT_EQ(box.text, expected[i].text) << i;
    EXPECT_EQ(box.icon, expected[i].icon) << i;
    EXPECT_EQ(box.buttons, expected[i].buttons) << i;
    // With the main window up, every box is owned by it.
    EXPECT_EQ(box.owner, windows().window()) << i;
  }
  // Errors and exceptions are also logged, with the untranslated text after a fixed first line.
  EXPECT_TRUE(log.contains("ERROR", "Dialog::showError", "show error dialog.\nnarrow error 7"));
  EXPECT_TRUE(log.contains("ERROR", "Dialog::showError", "show error dialog.\nwide error 7"));
  EXPECT_TRUE(log.contains("ERROR", "Dialog::showException", "show exception dialog.\nboom"));
}

TEST_F(MessageBoxesTest, PlaybackStopsBeforeABoxOpens) {
  std::vector<std::string> order;
  Edit::EditHooks::get().stopPlayback = [&] { order.push_back("stop"); };
  struct Recorder final : Prompt {
    // Recorder stands in for the current prompt for its lifetime and puts the previous one back,
    // so stops and boxes land in one list in the order they happen.
    explicit Recorder(std::vector<std::string>& order) : previous(current()), order(order) { install(this); }
    ~Recorder() override { install(previous); }
    int messageBox(const Message&) override {
      order.push_back("box");
      return AnswerOk;
    }
    Prompt* previous;
    std::vector<std::string>& order;
  } recorder(order);
  Dialog::showInformation(L"one");
  Dialog::showConfirm(L"two");
  // Both an information box and a confirm box stop playback before they open.
  EXPECT_EQ(order, (std::vector<std::string>{"stop", "box", "stop", "box"}));
}

TEST_F(MessageBoxesTest, BoxesPostedFromAWorkerAppearOnTheUserInterfaceThread) {
  struct ThreadPrompt final : Prompt {
    explicit ThreadPrompt(kvtest::ScriptedPrompt& inner) : previous(current()), inner(inner) { install(this); }
    ~ThreadPrompt() override { install(previous); }
    int messageBox(const Message& message) override {
      // Each call notes whether it runs on the message loop's thread before handing the message to
      // the fixture's prompt.
      onLoopThread.push_back(System::MessageLoop::isLoopThread());
      return inner.messageBox(message);
    }
    Prompt* previous;
    kvtest::ScriptedPrompt& inner;
    std::vector<bool> onLoopThread;
  } threads(prompt);

  bool posted[3] = {};
  std::thread worker([&] {
    // Posting formats the text on the worker and returns whether the box was queued; the box
    // itself is shown later.
    posted[0] = Dialog::postError(L"export failed: %s (%d)", L"disk full", 28);
    posted[1] = Dialog::postException(std::logic_error("worker exception"));
    // A 3000-character argument tests the length limit of a posted text.
    posted[2] = Dialog::postError(L"%s", std::wstring(3000, L'e').c_str());
  });
  worker.join();
  EXPECT_TRUE(prompt.shown.empty());  // nothing waits for the user on the worker
  // The posted boxes are shown only while this thread runs the loop, which waitForBoxes does until
  // all three arrive.
  waitForBoxes(3);
  ASSERT_EQ(prompt.shown.size(), 3u);
  EXPECT_TRUE(posted[0] && posted[1] && posted[2]);
  EXPECT_EQ(threads.onLoopThread, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(prompt.shown[0].text, L"export failed: disk full (28)");
  EXPECT_EQ(prompt.shown[1].caption, L"Korvane Laystra : Application Exception");
  EXPECT_EQ(prompt.shown[1].text, L"worker exception");
  EXPECT_EQ(prompt.shown[2].text.size(), 1023u);  // cut, never failed
}

TEST(MessageBoxesWithoutWindowTest, WithoutTheMainWindowABoxHasNoOwnerAndPostingNeedsALoop) {
  // Without the window fixture this local scripted prompt answers, and there is no main window to
  // own the box.
  kvtest::ScriptedPrompt prompt;
  Dialog::showException(std::runtime_error("start-up failed"));
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].owner, nullptr);
  EXPECT_EQ(prompt.shown[0].caption, L"Korvane Laystra : Application Exception");
  // No message loop: nothing can be posted, and nothing leaks.
  EXPECT_FALSE(Dialog::postError(L"lost"));
  EXPECT_FALSE(Dialog::postException(std::runtime_error("lost")));
}

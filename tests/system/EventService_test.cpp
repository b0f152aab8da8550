/*
 * Drives Event::EventService through processEventCommandMessage, which takes a numeric command
 * type and a pointer-sized argument, and checks which listener or reporter each command reaches.
 * The fixture installs recordException and recordError as the error reporter before each test and
 * removes them after, so reported exceptions and error texts collect in two file-level vectors.
 * Each test gets its own EventInstance and that instance's service. Payloads travel as heap
 * pointers cast to uintptr_t, and the tests leave freeing them to the service, even when a post
 * cannot be delivered.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/LogCapture.h"
#include "system/ErrorReport.h"
#include "system/EventService.h"

namespace {

using Event::EventCommandType;
using Render::RenderTaskType;

// Filled by the reporter hooks and cleared in SetUp, so each test sees only what it triggered
// itself.
std::vector<std::string> shownExceptions;
std::vector<std::wstring> shownErrors;
void recordException(const std::exception& e) { shownExceptions.push_back(e.what()); }
void recordError(const std::wstring& message) { shownErrors.push_back(message); }

struct EventServiceTest : ::testing::Test {
  void SetUp() override {
    shownExceptions.clear();
    shownErrors.clear();
    // Sends exception and error reports into the two vectors; TearDown installs nulls again so
    // that no later test writes into them.
    System::ErrorReport::install(&recordException, &recordError);
  }
  void TearDown() override { System::ErrorReport::install(nullptr, nullptr); }
  Event::EventInstance instance;
  // Valid for the fixture's whole life because instance is declared above it and so is constructed
  // first.
  Event::EventService& service = instance.eventService();
};

// Counts its live copies, so a test sees whether a payload was freed.
struct Tracked : std::runtime_error {
  // Each constructor adds one and the destructor takes one away, so zero means every copy has been
  // destroyed, including the one held by an exception_ptr.
  static inline int alive = 0;
  Tracked() : std::runtime_error("tracked") { ++alive; }
  Tracked(const Tracked& other) : std::runtime_error(other) { ++alive; }
  ~Tracked() override { --alive; }
};

}  // namespace

TEST_F(EventServiceTest, RenderedFrameCommandsFireTheFrameListeners) {
  std::vector<std::pair<RenderTaskType, int>> calls;
  service.renderFrameListeners.push_back([&](RenderTaskType kind, int frame) { calls.emplace_back(kind, frame); });
  // Command types 0, 2 and 1 map to Preview, OneOff and Playback, and the second argument reaches
  // the listener as the frame number, as the expected list shows.
  service.processEventCommandMessage(0, 120);
  service.processEventCommandMessage(2, 7);
  service.processEventCommandMessage(1, 0);
  EXPECT_EQ(calls, (std::vector<std::pair<RenderTaskType, int>>{
                       {RenderTaskType::Preview, 120}, {RenderTaskType::OneOff, 7}, {RenderTaskType::Playback, 0}}));
}

TEST_F(EventServiceTest, ExceptionCommandsShowTheExceptionAndTheProgramGoesOn) {
  for (auto type : {EventCommandType::RethrowException, EventCommandType::ShowException}) {
    // A fresh allocation each round that the test never deletes: the service takes the pointer out
    // of the argument and owns it from then on.
    auto* payload = new std::exception_ptr(std::make_exception_ptr(std::runtime_error("task failed")));
    EXPECT_NO_THROW(service.processEventCommandMessage(static_cast<uint32_t>(type), reinterpret_cast<uintptr_t>(payload)));
  }
  EXPECT_EQ(shownExceptions, (std::vector<std::string>{"task failed", "task failed"}));
}

TEST_F(EventServiceTest, ErrorTextIsShownUnchanged) {
  // Type 5 carries a heap wstring; its percent signs reach the reporter as they are, so the text
  // is never used as a format.
  service.processEventCommandMessage(5, reinterpret_cast<uintptr_t>(new std::wstring(L"100%d done %s")));
  EXPECT_EQ(shownErrors, (std::vector<std::wstring>{L"100%d done %s"}));
}

TEST_F(EventServiceTest, OutputEndAndUnknownCommands) {
  int ended = 0;
  service.outputFileEndHandler = [&] { ++ended; };
  // Type 7 calls outputFileEndHandler once; its argument is 0 here.
  service.processEventCommandMessage(7, 0);
  EXPECT_EQ(ended, 1);

  kvtest::LogCapture log;
  int touched = 0;
  service.renderFrameListeners.push_back([&](RenderTaskType, int) { ++touched; });
  // Type 9 is unrecognised: it logs exactly one warning, fires no frame listener and reports no
  // exception, whatever its argument.
  service.processEventCommandMessage(9, 1234);
  EXPECT_EQ(log.records().size(), 1u);
  EXPECT_TRUE(log.contains("WARN", "Event::EventService::processEventCommandMessage", "unknown EventCommandType."));
  EXPECT_EQ(touched, 0);
  EXPECT_TRUE(shownExceptions.empty());
}

TEST_F(EventServiceTest, UndeliveredCommandsFreeTheirPayload) {
  // No message loop is installed here: the post cannot be delivered.
  Event::EventService::postException(EventCommandType::RethrowException, std::make_exception_ptr(Tracked()));
  Event::EventService::postError(L"lost");
  Event::EventService::postClipboardImage(std::vector<uint8_t>(64));
  // Zero live Tracked objects shows that the posted exception_ptr was released although no loop
  // received it.
  EXPECT_EQ(Tracked::alive, 0);
  EXPECT_TRUE(shownExceptions.empty());
}

TEST_F(EventServiceTest, ListsFireInRegistrationOrder) {
  std::vector<int> order;
  service.currentFrameListeners.push_back([&](int frame) { order.push_back(frame); });
  service.currentFrameListeners.push_back([&](int frame) { order.push_back(frame * 10); });
  // fire calls the listeners in the order they were pushed, with the same arguments; 3 gives 3,
  // then 30.
  Event::EventService::fire(service.currentFrameListeners, 3);
  Event::EventService::fire(service.timelineRangeListeners, 0, 100);  // no subscribers: nothing happens
  EXPECT_EQ(order, (std::vector<int>{3, 30}));

  std::shared_ptr<Edit::Object> noFocus;
  int emptyFocus = 0;
  // A null shared_ptr reaches the listener by reference as it is, and !object counts it as 1.
  service.focusObjectListeners.push_back([&](std::shared_ptr<Edit::Object>& object) { emptyFocus += !object; });
  Event::EventService::fire(service.focusObjectListeners, noFocus);
  EXPECT_EQ(emptyFocus, 1);
}

/*
 * Tests the Qt-backed message loop. It covers calls and event commands posted from other threads,
 * exceptions from calls and worker tasks, wait handles, timers, nested waits that drop input,
 * waiting on a child's mutex, and raising windows by title. The fixture installs an error-report
 * hook that records each shown exception's text and thread in the global shown. It ensures the Qt
 * application exists before the loop is built, since members are constructed in declaration order.
 * runLoop bounds each run with a timer that fails the test and quits, so a missing quit cannot
 * hang the suite.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtWindowRaise.h"
#include "support/LogCapture.h"
#include "support/PipeChild.h"
#include "system/ErrorReport.h"
#include "system/EventService.h"
#include "system/SyncEvent.h"
#include "system/SyncTimer.h"
#include "system/Timer.h"
#include "system/WorkerThread.h"

namespace {

using Render::RenderTaskType;

struct Shown {
  std::string text;
  bool onLoopThread;
};
// Shared between the hook and the tests; SetUp clears it so each test starts empty.
std::vector<Shown> shown;
void recordException(const std::exception& e) { shown.push_back({e.what(), System::MessageLoop::isLoopThread()}); }

class QtMessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    System::ErrorReport::install(&recordException, nullptr);
  }
  // Uninstalling the hook keeps later tests from writing into shown.
  void TearDown() override { System::ErrorReport::install(nullptr, nullptr); }

  // Runs the loop until quit, failing the test instead of hanging when it never comes.
  void runLoop(int limitMs = 10000) {
    System::Timer limit;
    // If the test quits the loop in time, this callback never runs; otherwise it records a failure
    // and quits.
    limit.set(limitMs, [&] {
      ADD_FAILURE() << "the loop was not quit";
      loop.quit();
    });
    loop.run();
  }

  struct Application {
    Application() { Platform::QtApplication::ensure(); }
  } application;  // before the loop
  Platform::QtMessageLoop loop;
  // Captured when the fixture is built on the thread that then runs the loop, so callbacks can
  // compare against it.
  std::thread::id uiThread = std::this_thread::get_id();
};

struct Tracked : std::runtime_error {
  // Counts live instances, including copies, so a payload that is never destroyed shows up as a
  // nonzero count.
  static inline int alive = 0;
  Tracked() : std::runtime_error("tracked") { ++alive; }
  Tracked(const Tracked& other) : std::runtime_error(other) { ++alive; }
  ~Tracked() override { --alive; }
};

// A window that counts what reaches it.
class CountingWindow : public QWindow {
 public:
  int input = 0;
  int updates = 0;

 protected:
  // Key and mouse events and update requests are counted and consumed; everything else gets
  // QWindow's default handling.
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        ++input;
        return true;
      case QEvent::UpdateRequest:
        ++updates;
        return true;
      default:
        return QWindow::event(event);
    }
  }
};

}  // namespace

TEST_F(QtMessageLoopTest, CallsPostedFromOtherThreadsRunOnTheLoopThreadInOrder) {
  std::vector<std::pair<int, int>> ran;
  bool allOnLoopThread = true;
  std::vector<std::thread> producers;
  for (int p = 0; p < 3; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < 50; ++i)
        System::MessageLoop::postCall([&, p, i] {
          // Every call updates the flag, so a single call on the wrong thread leaves it false.
          allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == uiThread;
          ran.emplace_back(p, i);
        });
    });
  for (auto& producer : producers) producer.join();
  // Posted after every producer has joined, so the quit is queued behind all 150 calls.
  System::MessageLoop::postCall([&] { loop.quit(); });
  runLoop();
  ASSERT_EQ(ran.size(), 150u);
  EXPECT_TRUE(allOnLoopThread);
  // Calls from different producers may interleave, but each producer's own indices must appear as
  // 0, 1, 2 and so on, in order.
  for (int p = 0; p < 3; ++p) {
    int next = 0;
    for (auto& [producer, i] : ran) {
      if (producer != p) continue;
      EXPECT_EQ(i, next++);
    }
  }
}

TEST_F(QtMessageLoopTest, WorkerEventCommandsRunOnTheLoopThreadAndAFailedTaskDoesNotEndTheRun) {
  Event::EventInstance events;
  std::vector<std::pair<RenderTaskType, int>> frames;
  events.eventService().renderFrameListeners.push_back([&](RenderTaskType kind, int frame) {
    EXPECT_EQ(std::this_thread::get_id(), uiThread);
    frames.emplace_back(kind, frame);
  });
  kvtest::LogCapture log;
  Worker::WorkerThread worker("RenderVideoWorker");
  // The three tasks run in order on the worker: a frame, a throwing task, then a second frame plus
  // the quit.
  worker.addTask(1, [] { Event::EventService::postRenderFrame(RenderTaskType::Preview, 120); });
  worker.addTask(1, [] { throw std::runtime_error("T"); });
  worker.addTask(1, [&] {
    Event::EventService::postRenderFrame(RenderTaskType::OneOff, 7);
    System::MessageLoop::postCall([&] { loop.quit(); });
  });
  EXPECT_NO_THROW(runLoop());
  EXPECT_EQ(frames, (std::vector<std::pair<RenderTaskType, int>>{{RenderTaskType::Preview, 120},
                                                                  {RenderTaskType::OneOff, 7}}));
  // The worker logs the throwing task and reports it once through the hook on the loop thread; the
  // run still returns normally and the later frame still arrives.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "T");
  EXPECT_TRUE(shown[0].onLoopThread);
  EXPECT_TRUE(log.contains("ERROR", "Worker::WorkerThread::processTask", "[RenderVideoWorker] exception.\nT"));
}

TEST_F(QtMessageLoopTest, ExceptionOfACallEndsTheLoopAndIsRethrownFromRun) {
  System::MessageLoop::postCall([] { throw std::runtime_error("boom"); });
  System::MessageLoop::postCall([] { throw std::runtime_error("second"); });  // the first one is kept
  try {
    runLoop();
    ADD_FAILURE() << "run returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  // The loop is usable again.
  System::MessageLoop::postCall([&] { loop.quit(); });
  // After the rethrow, the same loop runs again and returns 0 on a plain quit.
  EXPECT_EQ(loop.run(), 0);
}

TEST_F(QtMessageLoopTest, CallsThatNeverRunAreDestroyedWithTheirPayload) {
  {
    Event::EventInstance events;
    // Commands posted while this second loop exists are queued and never run. Resetting it must
    // destroy them, along with the Tracked copy held by the exception_ptr.
    auto doomed = std::make_unique<Platform::QtMessageLoop>();
    Event::EventService::postException(Event::EventCommandType::RethrowException, std::make_exception_ptr(Tracked()));
    Event::EventService::postError(L"never shown");
    // The temporary Tracked is already gone; only the copy inside the posted exception_ptr
    // remains.
    EXPECT_EQ(Tracked::alive, 1);
    doomed.reset();
  }
  // No Tracked survives, current() is back to the fixture's loop, and nothing was shown.
  EXPECT_EQ(Tracked::alive, 0);
  EXPECT_EQ(System::MessageLoop::current(), &loop);
  EXPECT_TRUE(shown.empty());
}

TEST_F(QtMessageLoopTest, WaitHandleCallbacksRunOnTheLoopThread) {
  Sync::Event event;
  Sync::Timer timer;
  int pipeFds[2];
  // The nonblocking read end lets the callback drain the pipe until read stops returning a byte.
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
  std::vector<std::string> seen;
  bool allOnLoopThread = true;
  auto note = [&](const char* what) {
    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == uiThread;
    seen.push_back(what);
  };
  int ticks = 0;
  // The event, set from another thread, starts the 5 ms timer. The timer's third tick removes the
  // timer and writes one byte to the pipe, and the pipe's callback quits, which gives the expected
  // sequence.
  loop.addWaitHandle(event, [&] {
    event.reset();  // manual reset: the owner clears it
    note("event");
    timer.setInterval(5);
  });
  loop.addWaitHandle(timer, [&] {
    note("timer");
    if (++ticks == 3) {
      loop.removeWaitHandle(timer.handle());  // from inside its own callback
      std::thread([&] { (void)!write(pipeFds[1], "x", 1); }).detach();
    }
  });
  loop.addWaitHandle(pipeFds[0], [&] {
    char byte;
    while (read(pipeFds[0], &byte, 1) == 1) {
    }
    note("pipe");
    loop.quit();
  }, System::MessageLoop::Reset::Manual);
  std::thread([&] { event.set(); }).detach();
  runLoop();
  // The handles are removed before the pipe is closed, so the loop no longer watches closed
  // descriptors.
  loop.removeWaitHandle(pipeFds[0]);
  loop.removeWaitHandle(event.handle());
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(seen, (std::vector<std::string>{"event", "timer", "timer", "timer", "pipe"}));
  EXPECT_TRUE(allOnLoopThread);
}

TEST_F(QtMessageLoopTest, SystemTimerTicksUntilClearedAndKeepsItsIdentifier) {
  System::Timer timer;
  int first = 0, second = 0;
  // The second set replaces this 1000 ms callback before it fires but keeps the identifier, so
  // first stays 0.
  timer.set(1000, [&] { ++first; });
  uintptr_t id = timer.id();
  EXPECT_NE(id, 0u);
  timer.set(5, [&] {
    if (++second == 3) {
      // On the third tick, the callback clears its own timer and posts the quit, so the quit runs
      // after this callback returns.
      timer.clear();
      System::MessageLoop::postCall([&] { loop.quit(); });
    }
  });
  EXPECT_EQ(timer.id(), id);
  runLoop();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(timer.id(), 0u);
  timer.clear();                   // stopped: nothing happens
  // timerProc with an identifier that no longer belongs to a running timer leaves second
  // unchanged.
  System::Timer::timerProc(id);    // a cleared identifier: nothing happens
  EXPECT_EQ(second, 3);

  // Off the loop's thread there is no loop to tick it.
  kvtest::LogCapture log;
  std::thread([] {
    System::Timer other;
    // Setting a timer on a thread without the loop throws and writes exactly one log record.
    EXPECT_THROW(other.set(10, [] {}), std::runtime_error);
  }).join();
  EXPECT_EQ(log.records().size(), 1u);
}

TEST_F(QtMessageLoopTest, NestedWaitDropsInputAndKeepsEverythingElseRunning) {
  CountingWindow window;
  window.setTitle("korvane2 test window");
  window.resize(64, 64);
  window.show();
  // Processing events lets the window appear; the counters are reset afterwards so that events
  // from showing it are not counted.
  QCoreApplication::processEvents();
  window.input = 0;
  window.updates = 0;

  bool done = false;
  std::thread([&] {
    // Posted from another thread, so the events are queued in front of the done flag that the
    // inner call posts last.
    System::MessageLoop::postCall([&] {
      QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
      QPointF at(5, 5);
      QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
      System::MessageLoop::postCall([&] { done = true; });
    });
  }).join();
  // The wait keeps running queued work until done is true. It drops the key and mouse events for
  // this window but still delivers the update request.
  loop.waitDiscardingInput([&] { return done; }, 5, window.winId());
  QCoreApplication::processEvents();
  EXPECT_EQ(window.input, 0);  // dropped, not delivered after the wait
  EXPECT_EQ(window.updates, 1);

  // A quit request during the wait ends the outer loop afterwards, not the wait.
  done = false;
  // The quit is requested before the wait starts and done is posted behind it, so the wait must
  // continue past the quit to see done; the outer runLoop then ends.
  System::MessageLoop::postCall([&] {
    loop.quit();
    System::MessageLoop::postCall([&] { done = true; });
  });
  System::MessageLoop::postCall([&] {
    loop.waitDiscardingInput([&] { return done; }, 5, 0);
    EXPECT_TRUE(done);
  });
  runLoop();
}

TEST_F(QtMessageLoopTest, NestedWaitRethrowsAnExceptionOfItsCalls) {
  System::MessageLoop::postCall([] { throw std::runtime_error("inner"); });
  // The wait's condition never becomes true, so only the rethrown exception of the posted call
  // ends it.
  EXPECT_THROW(loop.waitDiscardingInput([] { return false; }, 5, 0), std::runtime_error);
}

TEST_F(QtMessageLoopTest, EditorWaitsForTheChildsMutexWhileEventCommandsRun) {
  System::PipeProcess process;
  // Either the 32-bit or the 64-bit child helper is enough.
  ASSERT_TRUE(kvtest::startPipeChild(process, "kv_pipe_child32") ||
              kvtest::startPipeChild(process, "kv_pipe_child64"));
  Event::EventInstance events;
  bool commandRan = false;
  // The child's "dialog" closes when an event command posted by a worker has run on this thread.
  events.eventService().renderFrameListeners.push_back([&](RenderTaskType, int) {
    commandRan = true;
    process.writeInt(0);
  });
  // The command is followed by the mutex handle, and the child answers 1 once it holds the mutex.
  process.writeInt(kvtest::kChildHoldMutex);
  process.writeInt(static_cast<uint32_t>(process.mutexHandle));
  ASSERT_EQ(process.readInt(), 1u);
  Worker::WorkerThread worker("RenderVideoWorker");
  worker.addTask(1, [] { Event::EventService::postRenderFrame(RenderTaskType::Preview, 1); });
  // The wait blocks on the child's mutex while still running event commands. The listener tells
  // the child to release it by writing 0, and the wait then returns true.
  EXPECT_TRUE(process.waitMutexProcessMessage(0));
  EXPECT_TRUE(commandRan);
  // Tells the child to exit.
  process.writeInt(kvtest::kChildQuit);
}

TEST_F(QtMessageLoopTest, OtherWindowsWithTheSameTitleAreRaised) {
  QWindow owner, same, other, neverShown;
  owner.setTitle("Plugin Setting");
  same.setTitle("Plugin Setting");
  other.setTitle("Something else");
  neverShown.setTitle("Plugin Setting");
  for (QWindow* w : {&owner, &same, &other}) w->show();
  QCoreApplication::processEvents();
  // Exactly one window is raised: the other window with the same title. The owner is excluded by
  // its id, the third window has a different title, and the never-shown window is not found.
  EXPECT_EQ(Platform::raiseWindowsTitled("Plugin Setting", owner.winId()), 1);
  EXPECT_EQ(neverShown.handle(), nullptr);  // not made native by the search
  // An empty title matches nothing.
  EXPECT_EQ(Platform::raiseWindowsTitled("", 0), 0);

  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Without a window manager the X server's stacking order shows it: the raised window is now on top.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The query tree lists the root's children from bottom to top, so a larger index means a
    // higher position in the stacking order.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    ASSERT_NE(tree, nullptr);
    std::vector<xcb_window_t> order(xcb_query_tree_children(tree),
                                    xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    // The reply is allocated by xcb, and the caller must free it.
    free(tree);
    auto position = [&](QWindow& w) { return std::find(order.begin(), order.end(), w.winId()) - order.begin(); };
    EXPECT_GT(position(same), position(other));
    EXPECT_GT(position(same), position(owner));
  }
}

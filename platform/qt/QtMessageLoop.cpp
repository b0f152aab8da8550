/*
 * Implements System::MessageLoop over Qt: posted calls travel as CallEvents to a Receiver object
 * and run through guard, wait handles are socket notifiers that call onHandle, and run and
 * waitDiscardingInput each execute a QEventLoop pushed on loops_. guard catches what a call
 * throws, keeps the first exception and exits the innermost loop with code 1, so the exception is
 * rethrown when that run or wait returns. The constructor installs this loop in place of the
 * current one, and the destructor puts the earlier one back if this one is still installed.
 */
#include "platform/qt/QtMessageLoop.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdint>

#include "platform/qt/QtWindowRaise.h"
#include "system/Log.h"

namespace Platform {
namespace {

QEvent::Type callEventType() {
  // Registered once on first use, so every CallEvent and the Receiver compare the same type.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A posted call. Qt deletes events that are never delivered, and the call with them.
class CallEvent final : public QEvent {
 public:
  explicit CallEvent(std::function<void()> call) : QEvent(callEventType()), call(std::move(call)) {}
  std::function<void()> call;
};

}  // namespace

class QtMessageLoop::Receiver final : public QObject {
 public:
  explicit Receiver(QtMessageLoop& owner) : owner_(owner) {}

  bool event(QEvent* event) override {
    if (event->type() != callEventType()) return QObject::event(event);
    // The call is moved out so the event, which Qt deletes after delivery, keeps nothing.
    std::function<void()> call = std::move(static_cast<CallEvent*>(event)->call);
    owner_.guard(call);
    return true;
  }

 private:
  QtMessageLoop& owner_;
};

// Drops the user's input to the editor while a nested wait runs: it is discarded, not delivered later.
class QtMessageLoop::InputFilter final : public QObject {
 public:
  explicit InputFilter(uintptr_t window) : window_(window) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonRelease: {
        auto button = static_cast<QMouseEvent*>(event)->button();
        // A left or right release still calls raiseWindowsTitledLike with the given window, then
        // is dropped like the other input.
        if (button == Qt::LeftButton || button == Qt::RightButton) raiseWindowsTitledLike(window_);
        return true;
      }
      case QEvent::NonClientAreaMouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) raiseWindowsTitledLike(window_);
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::NonClientAreaMouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
      // Close is dropped too, so no window can be closed while the wait runs.
      case QEvent::Close:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      // Everything else, posted calls and timers included, passes so the loop keeps working.
      default:
        return false;
    }
  }

 private:
  uintptr_t window_;
};

// previous_ is read before install replaces the current loop.
QtMessageLoop::QtMessageLoop() : receiver_(std::make_unique<Receiver>(*this)), previous_(current()) {
  install(this);
}

QtMessageLoop::~QtMessageLoop() {
  // A loop installed after this one stays installed.
  if (current() == this) install(previous_);
  for (auto& [handle, entry] : waits_) delete entry.notifier;
  waits_.clear();
  receiver_.reset();  // Qt deletes the events still posted to it
}

void QtMessageLoop::post(std::function<void()> call) {
  QCoreApplication::postEvent(receiver_.get(), new CallEvent(std::move(call)));
}

bool QtMessageLoop::onLoopThread() const { return QThread::currentThread() == receiver_->thread(); }

void QtMessageLoop::guard(const std::function<void()>& call) {
  try {
    if (call) call();
  } catch (...) {
    if (!pending_) {
      pending_ = std::current_exception();
    } else {
      // Only the first one is rethrown; a later one before the loop ends is logged so it is not lost.
      try {
        throw;
      } catch (const std::exception& exception) {
        System::Log::error("Platform::QtMessageLoop::guard", "%s", exception.what());
      } catch (...) {
        System::Log::error("Platform::QtMessageLoop::guard", "unknown exception.");
      }
    }
    // Only the innermost loop ends, with code 1; its run or wait rethrows.
    if (!loops_.empty()) loops_.back()->exit(1);
  }
}

void QtMessageLoop::rethrowPending() {
  // Cleared before the rethrow so the next run starts without it.
  if (!pending_) return;
  std::exception_ptr exception = pending_;
  pending_ = nullptr;
  std::rethrow_exception(exception);
}

void QtMessageLoop::addWaitHandle(int handle, std::function<void()> callback, Reset reset) {
  auto found = waits_.find(handle);
  // Adding a handle again replaces its callback and reset but keeps its notifier.
  if (found != waits_.end()) {
    found->second.callback = std::move(callback);
    found->second.reset = reset;
    return;
  }
  auto* notifier = new QSocketNotifier(handle, QSocketNotifier::Read);
  // With the receiver as context the slot runs on its thread and is disconnected when the receiver
  // goes.
  QObject::connect(notifier, &QSocketNotifier::activated, receiver_.get(), [this, handle] { onHandle(handle); });
  waits_.emplace(handle, WaitEntry{notifier, std::move(callback), reset});
}

void QtMessageLoop::removeWaitHandle(int handle) {
  auto found = waits_.find(handle);
  if (found == waits_.end()) return;
  // It may be the notifier whose signal is running now: disabled at once, deleted once that has returned.
  found->second.notifier->setEnabled(false);
  found->second.notifier->deleteLater();
  waits_.erase(found);
}

void QtMessageLoop::onHandle(int handle) {
  auto found = waits_.find(handle);
  if (found == waits_.end()) return;
  if (found->second.reset == Reset::Counter) {
    uint64_t counter;
    // Another reader took the signal first: nothing to report.
    if (read(handle, &counter, sizeof(counter)) != sizeof(counter)) return;
  }
  // A copy, since removing the handle during the call erases the entry.
  std::function<void()> callback = found->second.callback;  // the callback may remove its own handle
  guard(callback);
}

int QtMessageLoop::run() {
  // An exception left from an earlier call is thrown before any loop starts.
  rethrowPending();
  QEventLoop loop;
  loops_.push_back(&loop);
  int code = loop.exec();
  loops_.pop_back();
  rethrowPending();
  return code;
}

void QtMessageLoop::quit(int code) {
  // Exits every nested loop; a waitDiscardingInput loop runs again until its condition holds.
  for (QEventLoop* loop : loops_) loop->exit(code);
}

void QtMessageLoop::waitDiscardingInput(const std::function<bool()>& done, int pollMs, uintptr_t window) {
  rethrowPending();
  InputFilter filter(window);
  QCoreApplication::instance()->installEventFilter(&filter);
  QEventLoop loop;
  bool finished = false;
  QTimer poll;
  poll.setInterval(pollMs);
  // done is polled every pollMs; finished keeps it from being called after it has returned true.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    guard([&] {
      if (!finished && done()) {
        finished = true;
        loop.exit(0);
      }
    });
  });
  poll.start();
  loops_.push_back(&loop);
  // A quit request ends the outer loops afterwards but not this wait; an exception ends it.
  while (!finished && !pending_) loop.exec();
  loops_.pop_back();
  // The filter is removed before any rethrow, so input flows again either way.
  QCoreApplication::instance()->removeEventFilter(&filter);
  rethrowPending();
}

}  // namespace Platform

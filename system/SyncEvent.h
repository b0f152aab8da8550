#pragma once

namespace Sync {

// A manual-reset event over an eventfd: it stays signalled from set until reset, and its handle can be
// registered with the message loop, which sees it readable while it is signalled.
class Event {
 public:
  Event();  // non-signalled; throws "CreateEvent" at "Sync::Event::Event"
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  void reset();
  // Waits without a time-out; a failed wait throws "WaitForSingleObject" at "Sync::Event::wait".
  void wait();
  // Waits at most timeoutMs (negative: no time-out); true when signalled. Fails as wait does.
  bool wait(int timeoutMs);
  bool isSet() const;

  int handle() const { return fd_; }

 private:
  int fd_;
};

}  // namespace Sync

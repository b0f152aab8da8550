#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

// A program the end-to-end tests start and watch: the editor, the X server, the drag source. Its standard
// output and error go to a file; it is ended (by its own process id) when the object goes.
class ChildProgram {
 public:
  struct Options {
    std::vector<std::string> argv;
    // "NAME=value" entries added to (or replacing those of) this process's environment.
    std::vector<std::string> environment;
    std::string outputFile = "/dev/null";
    // When set, this descriptor of the caller is given to the child as descriptor 3.
    int passDescriptor = -1;
  };

  explicit ChildProgram(const Options& options);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Whether it still runs (reaps it when it has ended).
  bool running();
  // Waits for the end; the wait status (as waitpid gives it), or nothing when the time ran out.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Sends the signal to the program (never to a group).
  void signal(int number);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace kvtest

#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Plugin {

// Lua's pattern matching, as string.find, match, gmatch and gsub of both script languages do it, with every step
// counted: a backtracking pattern costs time without running a single Lua instruction, so the script functions
// charge the steps to the run's bound and stop a match that would go past it. Nesting is bounded as well (a long
// pattern of optional items would otherwise recurse once per item, deep enough to overflow the thread's stack).
//
// Subject and pattern are Lua strings: both end with a zero byte past their length, which the matcher may read,
// and the pattern ends at its first zero byte as in the libraries.
//
// The object is plain data (trivially destructible), so a Lua error may jump over a frame that holds one.
class LuaPattern {
 public:
  static constexpr int kMaxCaptures = 32;
  static constexpr int kMaxDepth = 200;
  static constexpr ptrdiff_t kUnfinished = -1;
  static constexpr ptrdiff_t kPosition = -2;

  // A malformed pattern or a capture misuse; the text is the libraries' own.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  // The steps went past the budget.
  struct Exhausted {};

  struct Capture {
    const char* init;
    ptrdiff_t length;
  };

  LuaPattern(const char* subject, size_t length, int64_t budget)
      : subject_(subject), end_(subject + length), budget_(budget) {}

  // The end of a match of the pattern at s, or null; the captures of the match are left in capture(). Throws
  // Error or Exhausted.
  const char* matchAt(const char* s, const char* pattern);

  int captureCount() const { return level_; }
  const Capture& capture(int index) const { return captures_[index]; }
  // Steps taken so far (every call and every character tried).
  int64_t steps() const { return steps_; }
  void setBudget(int64_t budget) { budget_ = budget; }
  const char* subject() const { return subject_; }
  const char* subjectEnd() const { return end_; }

  // Whether a pattern holds none of the characters that make it more than plain text (find then searches it
  // as text).
  static bool isPlain(const char* pattern);

 private:
  const char* match(const char* s, const char* p);
  const char* classEnd(const char* p) const;
  const char* maxExpand(const char* s, const char* p, const char* ep);
  const char* minExpand(const char* s, const char* p, const char* ep);
  const char* startCapture(const char* s, const char* p, ptrdiff_t what);
  const char* endCapture(const char* s, const char* p);
  const char* matchBalance(const char* s, const char* p);
  const char* matchCapture(const char* s, int index);
  bool singleMatch(const char* s, const char* p, const char* ep) const;
  void step(int64_t count = 1) {
    steps_ += count;
    if (steps_ > budget_) throw Exhausted{};
  }

  const char* subject_;
  const char* end_;
  int64_t budget_;
  int64_t steps_ = 0;
  int depth_ = 0;
  int level_ = 0;
  Capture captures_[kMaxCaptures] = {};
};

}  // namespace Plugin

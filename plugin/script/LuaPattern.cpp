/*
 * Matches a Lua pattern against a subject by recursive backtracking, charging every match call and
 * every character tried to a step budget. matchAt clears the captures and the nesting depth. match
 * then walks the pattern item by item: captures, the '$' anchor, %b, %f and back-references are
 * handled in place. Any other single-character item goes through classEnd and singleMatch, with
 * '*', '+' and '-' handed to maxExpand and minExpand. The captures array and level_ are shared by
 * the whole recursion, and a branch that fails undoes the capture it opened or closed. Passing the
 * budget throws Exhausted; too deep a nesting or a malformed pattern throws Error.
 */
#include "plugin/script/LuaPattern.h"

#include <cctype>
#include <cstring>

namespace Plugin {
namespace {

constexpr char kEscape = '%';

// Bytes above 127 become non-negative values, as the ctype functions and the range comparisons of
// sets need.
int uchar(char c) { return static_cast<unsigned char>(c); }

// A lowercase class letter selects the class and its uppercase form the complement: "%D" against
// '5' finds isdigit true and returns false. Any other character after '%' matches itself, so "%."
// matches only a dot.
bool matchClass(int c, int cl) {
  bool result;
  switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c) != 0; break;
    case 'c': result = std::iscntrl(c) != 0; break;
    case 'd': result = std::isdigit(c) != 0; break;
    case 'l': result = std::islower(c) != 0; break;
    case 'p': result = std::ispunct(c) != 0; break;
    case 's': result = std::isspace(c) != 0; break;
    case 'u': result = std::isupper(c) != 0; break;
    case 'w': result = std::isalnum(c) != 0; break;
    case 'x': result = std::isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return cl == c;
  }
  return std::isupper(cl) ? !result : result;
}

// p is the "[" of a set and ec its closing "]".
bool matchBracketClass(int c, const char* p, const char* ec) {
  // A leading '^' turns found to false, so a hit returns false and falling off the end of the set
  // returns true.
  bool found = true;
  if (*(p + 1) == '^') {
    found = false;
    ++p;
  }
  while (++p < ec) {
    if (*p == kEscape) {
      ++p;
      if (matchClass(c, uchar(*p))) return found;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (uchar(*(p - 2)) <= c && c <= uchar(*p)) return found;
    } else if (uchar(*p) == c) {
      return found;
    }
  }
  return !found;
}

}  // namespace

// Checks the same special characters as the libraries; a pattern without any of them is searched
// as plain text.
bool LuaPattern::isPlain(const char* pattern) { return std::strpbrk(pattern, "^$*+?.([%-") == nullptr; }

const char* LuaPattern::matchAt(const char* s, const char* pattern) {
  // Cleared for each start position so captures of an earlier attempt do not remain; steps_ is
  // kept, so one object's budget covers every position tried.
  level_ = 0;
  depth_ = 0;
  return match(s, pattern);
}

// Returns the position just past one single-character item. The do-while consumes the first
// character before testing for ']', so in "[]]" the first ']' is a member and the second closes
// the set.
const char* LuaPattern::classEnd(const char* p) const {
  switch (*p++) {
    case kEscape:
      if (*p == '\0') throw Error("malformed pattern (ends with '%')");
      return p + 1;
    case '[':
      if (*p == '^') ++p;
      do {
        if (*p == '\0') throw Error("malformed pattern (missing ']')");
        if (*(p++) == kEscape && *p != '\0') ++p;
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

bool LuaPattern::singleMatch(const char* s, const char* p, const char* ep) const {
  // At or past end_ nothing matches, not even '.', although the zero byte after the subject could
  // be read.
  if (s >= end_) return false;
  const int c = uchar(*s);
  switch (*p) {
    case '.': return true;
    case kEscape: return matchClass(c, uchar(*(p + 1)));
    // ep points past the set, so ep - 1 is its closing ']'.
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return uchar(*p) == c;
  }
}

const char* LuaPattern::matchBalance(const char* s, const char* p) {
  // "%b()" gives open '(' and close ')'; count tracks nesting, and the result is just past the
  // close that brings it to zero, or null when the subject ends first.
  if (*p == '\0' || *(p + 1) == '\0') throw Error("unbalanced pattern");
  if (s >= end_ || *s != *p) return nullptr;
  const char open = *p;
  const char close = *(p + 1);
  int count = 1;
  while (++s < end_) {
    step();
    if (*s == close) {
      if (--count == 0) return s + 1;
    } else if (*s == open) {
      ++count;
    }
  }
  return nullptr;
}

// Counts the longest run of the item, each character charged, then tries the rest of the pattern
// from that many repeats down to zero. For '+' the caller passes s + 1, which keeps one repeat.
const char* LuaPattern::maxExpand(const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (singleMatch(s + i, p, ep)) {
    step();
    ++i;
  }
  for (; i >= 0; --i) {
    if (const char* result = match(s + i, ep + 1)) return result;
  }
  return nullptr;
}

// Tries the rest first and takes one more character only when that fails; the charging happens in
// the match calls.
const char* LuaPattern::minExpand(const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* result = match(s, ep + 1)) return result;
    if (!singleMatch(s, p, ep)) return nullptr;
    ++s;
  }
}

// what is kPosition for "()" and kUnfinished otherwise. On failure level_ goes back down, so
// backtracking leaves the captures as they were.
const char* LuaPattern::startCapture(const char* s, const char* p, ptrdiff_t what) {
  if (level_ >= kMaxCaptures) throw Error("too many captures");
  captures_[level_].init = s;
  captures_[level_].length = what;
  ++level_;
  const char* result = match(s, p);
  if (result == nullptr) --level_;
  return result;
}

const char* LuaPattern::endCapture(const char* s, const char* p) {
  // Closes the innermost capture still open; if the rest fails it is reopened so another branch
  // can close it at a different place.
  int open = level_ - 1;
  while (open >= 0 && captures_[open].length != kUnfinished) --open;
  if (open < 0) throw Error("invalid pattern capture");
  captures_[open].length = s - captures_[open].init;
  const char* result = match(s, p);
  if (result == nullptr) captures_[open].length = kUnfinished;
  return result;
}

const char* LuaPattern::matchCapture(const char* s, int index) {
  // index arrives as the digit character: "%2" gives '2' - '1' = 1. The comparison costs one extra
  // step per 32 bytes, so a 100-byte capture charges 3.
  index -= '1';
  if (index < 0 || index >= level_ || captures_[index].length == kUnfinished) throw Error("invalid capture index");
  const auto length = static_cast<size_t>(captures_[index].length);
  step(static_cast<int64_t>(length / 32));
  if (static_cast<size_t>(end_ - s) >= length && std::memcmp(captures_[index].init, s, length) == 0) {
    return s + length;
  }
  return nullptr;
}

const char* LuaPattern::match(const char* s, const char* p) {
  // Leave decrements on every way out, including a throw, so depth_ always counts the nesting
  // currently active.
  if (++depth_ > kMaxDepth) throw Error("pattern too complex");
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  for (;;) {
    // One step per item, so even a long literal pattern is charged by its length.
    step();
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return startCapture(s, p + 2, kPosition);
        return startCapture(s, p + 1, kUnfinished);
      case ')': return endCapture(s, p + 1);
      case '\0': return s;
      case '$':
        // '$' anchors only as the last character; anywhere else it falls through and matches a
        // literal '$'.
        if (*(p + 1) == '\0') return s == end_ ? s : nullptr;
        break;
      case kEscape:
        if (*(p + 1) == 'b') {
          s = matchBalance(s, p + 2);
          if (s == nullptr) return nullptr;
          // Skips '%', 'b' and the two delimiter characters.
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') throw Error("missing '[' after '%f' in pattern");
          const char* ep = classEnd(p);
          // Before the subject start and at its end the character counts as zero. The frontier
          // holds where the previous character is outside the set and the current one is inside:
          // "%f[%w]" at the 'b' of "a b" holds without consuming anything.
          const int previous = s == subject_ ? 0 : uchar(*(s - 1));
          const int current = s < end_ ? uchar(*s) : 0;
          if (matchBracketClass(previous, p, ep - 1) || !matchBracketClass(current, p, ep - 1)) return nullptr;
          p = ep;
          continue;
        }
        if (std::isdigit(uchar(*(p + 1)))) {
          s = matchCapture(s, uchar(*(p + 1)));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default: break;
    }
    // A single-character item, perhaps repeated.
    const char* ep = classEnd(p);
    const bool matched = singleMatch(s, p, ep);
    switch (*ep) {
      case '?':
        if (matched) {
          // With the character if possible, else without it; the skip branch continues the loop
          // instead of recursing.
          if (const char* result = match(s + 1, ep + 1)) return result;
        }
        p = ep + 1;
        continue;
      case '*': return maxExpand(s, p, ep);
      // '+' requires one match and then behaves as '*' from the next character.
      case '+': return matched ? maxExpand(s + 1, p, ep) : nullptr;
      case '-': return minExpand(s, p, ep);
      default:
        // No quantifier: the item must match exactly one character.
        if (!matched) return nullptr;
        ++s;
        p = ep;
        continue;
    }
  }
}

}  // namespace Plugin

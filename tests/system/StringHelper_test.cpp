#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "system/Format.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "system/TimeText.h"

TEST(TimeText, CentisecondsAreTruncatedAndSigned) {
  struct Case {
    double seconds;
    const wchar_t* centiseconds;
    const wchar_t* seconds_;
  } cases[] = {
      {3725.5, L"01:02:05.50", L"01:02:05"},
      {-0.25, L"-00:00:00.25", L"-00:00:00"},
      {1.15, L"00:00:01.14", L"00:00:01"},  // 1.15 * 100 is just below 115
      {360000, L"100:00:00.00", L"100:00:00"},
      {59.99, L"00:00:59.99", L"00:00:59"},
  };
  for (const auto& c : cases) {
    wchar_t buffer[System::kTimeTextSize];
    System::formatTimeCentisecond(buffer, c.seconds);
    EXPECT_STREQ(buffer, c.centiseconds) << c.seconds;
    System::formatTimeSecond(buffer, c.seconds);
    EXPECT_STREQ(buffer, c.seconds_) << c.seconds;
  }
}

TEST(TimeText, HugeTimesStayInTheBuffer) {
  wchar_t buffer[System::kTimeTextSize + 4];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  System::formatTimeCentisecond(buffer, -1e300);
  EXPECT_EQ(buffer[15], L'\0');
  EXPECT_EQ(buffer[16], L'#');
}

TEST(StringHelper, WideFormatIsCutAt1023Characters) {
  std::wstring longText(2000, L'x');
  EXPECT_EQ(System::format(L"%s!", longText.c_str()).size(), 1023u);
  EXPECT_EQ(System::format(L"%d", 5), L"5");
}

TEST(StringHelper, ReplaceAllDoesNotRescanReplacements) {
  std::wstring text = L"aXbX";
  System::replaceAll(text, L"X", L"XX");
  EXPECT_EQ(text, L"aXXbXX");
  text = L"%Log%/%Log%";
  System::replaceAll(text, L"%Log%", L"/d");
  EXPECT_EQ(text, L"/d//d");
}

namespace {

// Every text of up to `length` characters of an alphabet.
template <class S>
std::vector<S> allTexts(const S& alphabet, size_t length) {
  std::vector<S> texts{S()};
  for (size_t from = 0, to = 1; length-- > 0; from = to, to = texts.size()) {
    for (size_t i = from; i < to; ++i)
      for (auto c : alphabet) texts.push_back(texts[i] + c);
  }
  return texts;
}

// The spans as a regular expression finds them: whole match and first group.
template <class S, class Regex>
std::vector<System::MarkedSpan> regexSpans(const S& text, const Regex& pattern) {
  std::vector<System::MarkedSpan> spans;
  using Iterator = std::regex_iterator<typename S::const_iterator>;
  for (Iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    const auto at = [&](auto i) { return static_cast<size_t>(i - text.begin()); };
    spans.push_back({at((*it)[0].first), at((*it)[0].second), at((*it)[1].first), at((*it)[1].second)});
  }
  return spans;
}

}  // namespace

// The marked spans are the matches of the regular expression they stand in for, on every short text of the
// characters that matter (marks, line breaks, others), in wide and narrow texts, and also on texts whose length
// would exhaust the stack of a regular expression engine.
TEST(StringHelper, MarkedSpansAreTheShortestMatchesOnOneLine) {
  const std::wregex tag(L"\\{(.+?)\\}"), emptyTag(L"\\{(.*?)\\}");
  for (const std::wstring& text : allTexts(std::wstring(L"{}a\n\u2028"), 6)) {
    EXPECT_EQ(System::findMarkedSpans(text, L"{", L"}", 1), regexSpans(text, tag)) << System::wideToUtf8(text);
    EXPECT_EQ(System::findMarkedSpans(text, L"{", L"}", 0), regexSpans(text, emptyTag)) << System::wideToUtf8(text);
  }
  const std::regex lambda("<l(.+?)\\)>");
  for (const std::string& text : allTexts(std::string("<l)>\r"), 7))
    EXPECT_EQ(System::findMarkedSpans(text, "<l", ")>", 1), regexSpans(text, lambda)) << text;

  const std::wstring longName(200000, L'x');
  const std::vector<System::MarkedSpan> one{{1, 200003, 2, 200002}};
  EXPECT_EQ(System::findMarkedSpans(L"a{" + longName + L"}b{", L"{", L"}", 1), one);
  EXPECT_TRUE(System::findMarkedSpans(std::wstring(20000, L'{'), L"{", L"}", 1).empty());
  EXPECT_TRUE(System::findMarkedSpans(L"{" + longName + L"\n}", L"{", L"}", 1).empty());
  EXPECT_EQ(System::findMarkedSpans(std::wstring(20000, L'{') + L"}", L"{", L"}", 1),
            (std::vector<System::MarkedSpan>{{0, 20001, 1, 20000}}));
}

TEST(StringHelper, ReplaceTagsAsksOncePerMatchAndReplacesEveryOccurrence) {
  std::wstring text = L"{A}-{B}-{A}";
  std::vector<std::wstring> asked;
  std::wstring answer;
  System::replaceTags(text, [&](std::wstring& name) {
    asked.push_back(name);
    answer = name == L"A" ? L"1" : L"{A}";  // an answer may bring in another tag: it is replaced too
    answer += std::to_wstring(asked.size());
    return answer.c_str();
  });
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"A", L"B", L"A"}));
  EXPECT_EQ(text, L"11-132-11");  // both {A} took the first answer; the one brought in by B the third

  std::wstring plain = L"no tags {} here {open";
  bool called = false;
  System::replaceTags(plain, [&](std::wstring&) {
    called = true;
    return L"";
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(plain, L"no tags {} here {open");

  // A tag as long as a whole file.
  std::wstring huge = L"<{" + std::wstring(200000, L'x') + L"}>";
  System::replaceTags(huge, [&](std::wstring& name) {
    called = name.size() == 200000;
    return L"tag";
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(huge, L"<tag>");
}

namespace {

// The tag rule as written: each match of \{(.+?)\} in the text as it was on entry, in order, asks the callback
// and replaces every occurrence of the whole tag in the text as it now is.
void replaceTagsByRule(std::wstring& text, const std::function<const wchar_t*(std::wstring& name)>& callback) {
  const std::wstring original = text;
  const std::wregex tag(L"\\{(.+?)\\}");
  using Iterator = std::regex_iterator<std::wstring::const_iterator>;
  for (Iterator it(original.begin(), original.end(), tag), end; it != end; ++it) {
    std::wstring name = (*it)[1].str();
    System::replaceAll(text, (*it)[0].str(), callback(name));
  }
}

}  // namespace

// The one-pass expansion gives what the rule gives on every short text of braces, a name character and a line
// break, for answers without braces and for answers that bring in braces or whole tags (which a later match of
// that tag then replaces), and asks the same names in the same order.
TEST(StringHelper, ReplaceTagsFollowsTheRuleOnEveryShortText) {
  using Answer = std::function<std::wstring(const std::wstring& name, size_t call)>;
  const Answer answers[] = {
      [](const std::wstring& name, size_t call) { return name + std::to_wstring(call); },
      [](const std::wstring&, size_t) { return std::wstring(); },
      [](const std::wstring& name, size_t call) { return call % 2 ? L"{" + name : name + L"}"; },
      [](const std::wstring&, size_t call) { return call % 2 ? std::wstring(L"{a}") : L"[" + std::to_wstring(call); },
      [](const std::wstring& name, size_t) { return L"{" + name + L"}"; },
  };
  for (const std::wstring& text : allTexts(std::wstring(L"{}a\n"), 7)) {
    for (size_t a = 0; a < std::size(answers); ++a) {
      const auto run = [&](auto replace) {
        std::vector<std::wstring> asked;
        std::wstring answer, result = text;
        replace(result, [&](std::wstring& name) {
          asked.push_back(name);
          answer = answers[a](name, asked.size());
          name = L"changed";  // the callback may write to the name; the tag replaced stays the one matched
          return answer.c_str();
        });
        return std::make_pair(result, asked);
      };
      EXPECT_EQ(run(System::replaceTags), run(replaceTagsByRule)) << System::wideToUtf8(text) << " answer " << a;
    }
  }
}

// A text of 65,025 copies of one tag and of as many different tags: each match asks once, and the text is
// expanded in one pass (the former pass over the whole text per match took minutes here).
TEST(StringHelper, ReplaceTagsExpandsTensOfThousandsOfTagsInOnePass) {
  constexpr size_t kCopies = 65025;
  std::wstring same, different, expectedSame, expectedDifferent;
  for (size_t i = 0; i < kCopies; ++i) {
    same += L"{Frame} ";
    different += L"{" + std::to_wstring(i) + L"}";
    expectedSame += L"12 ";
    expectedDifferent += L"1,";
  }
  size_t calls = 0;
  System::replaceTags(same, [&](std::wstring& name) {
    ++calls;
    return name == L"Frame" ? L"12" : L"?";
  });
  EXPECT_EQ(calls, kCopies);
  EXPECT_EQ(same, expectedSame);

  std::wstring answer;
  calls = 0;
  System::replaceTags(different, [&](std::wstring& name) {
    answer = std::to_wstring(calls++ == std::stoul(name)) + L",";
    return answer.c_str();
  });
  EXPECT_EQ(calls, kCopies);
  EXPECT_EQ(different, expectedDifferent);
}

TEST(StringHelper, TrimSplitJoin) {
  std::wstring text = L"   ";
  System::trim(text);
  EXPECT_EQ(text, L"");
  text = L" a b \t ";
  System::trim(text);
  EXPECT_EQ(text, L"a b \t");

  EXPECT_EQ(System::split(std::string("a,,b")), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(System::split(std::string("")), (std::vector<std::string>{""}));
  EXPECT_EQ(System::split(std::string("a|b|"), '|'), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(System::split(std::wstring(L"x,y")), (std::vector<std::wstring>{L"x", L"y"}));

  EXPECT_EQ(System::join({}, L','), L"");
  EXPECT_EQ(System::join({L"one"}, L','), L"one");
  EXPECT_EQ(System::join({L"a", L"", L"b"}, L';'), L"a;;b");
}

TEST(StringHelper, NumberConversionsThrowWithTheSystemTexts) {
  EXPECT_DOUBLE_EQ(System::toDouble(" 2.5x"), 2.5);
  EXPECT_EQ(System::toInt("-12abc"), -12);
  EXPECT_EQ(System::toInt("fF", 16), 255);
  auto what = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(what([] { System::toDouble("x1"); }), "invalid stod argument");
  EXPECT_EQ(what([] { System::toDouble("1e999"); }), "stod argument out of range");
  EXPECT_EQ(what([] { System::toInt(""); }), "invalid stoi argument");
  EXPECT_EQ(what([] { System::toInt("99999999999"); }), "stoi argument out of range");
}

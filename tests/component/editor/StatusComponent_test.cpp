/*
 * Tests the footer and window title that StatusComponent fills from template strings. Each test
 * acquires the component, writes its left and right templates, then announces the current scene so
 * that both are expanded into the footer's texts. The cases cover each {Variable} with its rate
 * and scale arithmetic, unclosed and very long braces, unknown names that warn and vanish, how a
 * path becomes the title and the project name, which events refresh which parts, and the templates
 * a newly built component reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/StatusComponent.h"
#include "support/LogCapture.h"
#include "window/FooterBar.h"

namespace {

class StatusComponentTest : public kvtest::ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    status = &System::Service<Component::StatusComponent>::acquire();
  }
  void TearDown() override {
    System::Service<Component::StatusComponent>::release();
    ComponentFixture::TearDown();
  }
  // The templates as the style gives them, then the scene announced as current.
  void show(const std::wstring& left, const std::wstring& right = L"") {
    status->leftTemplate = left;
    status->rightTemplate = right;
    // Templates alone change nothing: the scene announcement is what expands them.
    edit().updateScene(scene().id);
  }

  Component::StatusComponent* status = nullptr;
};

TEST_F(StatusComponentTest, TemplatesExpandTheSceneAndTimeVariables) {
  struct Case {
    int32_t rate, scale, audioRate, length, cursor;
    std::wstring name;
    std::wstring text;
    std::wstring expected;
  };
  // Worked numbers: length 299 shows 300 frames and frame 0 shows as 1. A cursor of 3723*30+15 at
  // 30 fps is 3723 s plus half a second, so 01:02:03.50. 200000 frames make 6666.66 s. 30000/1001
  // gives 29.97fps, 7/3 gives 2.333333fps, and 44100 gives 44.1khz.
  const Case cases[] = {
      {30, 1, 48000, 299, 0, L"Root", L"{CurrentFrame}/{TotalFrame}", L"1/300"},
      {30, 1, 48000, 200000, 3723 * 30 + 15, L"Root", L"{CurrentTime} / {TotalTime}", L"01:02:03.50 / 01:51:06.66"},
      {30, 1, 48000, 0, 0, L"Root", L"{SceneName}{Resolution}", L"Root1920x1080"},
      {30, 1, 48000, 0, 0, L"Root", L"{Resolution} {SamplingRate} {FrameRate}", L"1920x1080 48khz 30fps"},
      {30000, 1001, 44100, 0, 0, L"Root", L"{SamplingRate} {FrameRate}", L"44.1khz 29.97fps"},
      {7, 3, 8000, 0, 0, L"Root", L"{FrameRate}", L"2.333333fps"},
      {30, 1, 48000, 0, 0, L"Root", L"{ProjectName without a closing brace", L"{ProjectName without a closing brace"},
      {30, 1, 48000, 0, 0, L"Root", L"", L""},
      // A name that holds a tag is shown as it is, never expanded in turn.
      {30, 1, 48000, 0, 0, L"{Resolution}", L"{SceneName} {Resolution}", L"{Resolution} 1920x1080"},
  };
  for (const Case& c : cases) {
    scene().videoRate = c.rate;
    scene().videoScale = c.scale;
    scene().audioRate = c.audioRate;
    scene().length = c.length;
    scene().cursorFrame = c.cursor;
    scene().name = c.name;
    // The same template goes to both sides, so both outputs are checked against one expected text.
    show(c.text, c.text);
    EXPECT_EQ(windows().footer()->leftText(), c.expected) << System::wideToUtf8(c.text);
    EXPECT_EQ(windows().footer()->rightText(), c.expected) << System::wideToUtf8(c.text);
  }
}

// The templates come from the style file: an unclosed brace before a long text, a very long name and a run of
// braces expand as short ones do.
TEST_F(StatusComponentTest, LongTemplatesExpandAsShortOnesDo) {
  const std::wstring unclosed = L"{" + std::wstring(50000, L'x');
  const std::wstring braces(20000, L'{');
  // On the right, the tag of 200000 'y' is an unknown name and vanishes, {SceneName} gives Root,
  // and the run of braces stays literal.
  show(L"{SceneName} " + unclosed, L"{" + std::wstring(200000, L'y') + L"}{SceneName}" + braces);
  EXPECT_EQ(windows().footer()->leftText(), L"Root " + unclosed);
  EXPECT_EQ(windows().footer()->rightText(), L"Root" + braces);  // the long name is unknown: it vanishes
}

TEST_F(StatusComponentTest, TheTitleKeepsTheExtensionAndTheProjectNameDropsIt) {
  struct Case {
    std::wstring path;
    std::wstring title;
    std::wstring name;
  };
  // An empty path gives the fixed title and an empty name. Only the last extension is dropped,
  // backslash paths split as well, and %AppData% is kept as written.
  const Case cases[] = {
      {L"", L"Korvane Laystra", L""},
      {L"/work/my.clip.kvp2", L"my.clip.kvp2", L"my.clip"},
      {L"D:\\work\\take.kvp2", L"take.kvp2", L"take"},
      {L"/work/noextension", L"noextension", L"noextension"},
      {L"%AppData%/saved.kvp2", L"saved.kvp2", L"saved"},
  };
  for (const Case& c : cases) {
    edit().project.path = c.path;
    show(L"{ProjectName}");
    EXPECT_EQ(windows().windowTitle(), c.title) << System::wideToUtf8(c.path);
    // The stored title and the native window's title must agree.
    EXPECT_EQ(windows().window()->title(), c.title) << System::wideToUtf8(c.path);
    EXPECT_EQ(windows().footer()->leftText(), c.name) << System::wideToUtf8(c.path);
  }
}

TEST_F(StatusComponentTest, UnknownNamesWarnOncePerExpansionAndVanish) {
  kvtest::LogCapture log;
  // Names are case sensitive, so {projectname} is unknown: it is dropped, leaving "[]", and it
  // warns exactly once.
  show(L"[{projectname}] {SceneName}");
  EXPECT_EQ(windows().footer()->leftText(), L"[] Root");
  int warnings = 0;
  for (const auto& record : log.records()) {
    if (record.level == "WARN" && record.place == "Component::StatusComponent::expandStatusVariable") {
      EXPECT_EQ(record.text, "invalid footer text variable. {projectname}");
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(StatusComponentTest, TheCursorUpdatesOnlyTheTimeAndAnEditFollowsTheLength) {
  scene().length = 99;
  edit().project.path = L"/work/first.kvp2";
  show(L"{ProjectName} {CurrentFrame}/{TotalFrame}");
  // Length 99 shows a total of 100 frames.
  EXPECT_EQ(windows().footer()->leftText(), L"first 1/100");

  // The project is renamed, but only a scene change brings the name and the title along.
  edit().project.path = L"/work/second.kvp2";
  // Frame 41 shows as 42. The frame change updates only the time parts, so the name and title
  // still come from the old path.
  edit().setCurrentFrame(41);
  EXPECT_EQ(windows().footer()->leftText(), L"first 42/100");
  EXPECT_EQ(windows().windowTitle(), L"first.kvp2");

  // An edit that makes the scene longer reaches the footer through the object listeners.
  scene().length = 199;
  std::shared_ptr<Edit::Object> none;
  // The listeners get a null object. The footer rereads the length, and 199 becomes a total of
  // 200.
  Event::EventService::fire(edit().getEventService().objectUpdateListeners, none);
  EXPECT_EQ(windows().footer()->leftText(), L"first 42/200");

  // A scene announcement brings in the new path for both the name and the title.
  edit().updateScene(0);
  EXPECT_EQ(windows().footer()->leftText(), L"second 42/200");
  EXPECT_EQ(windows().windowTitle(), L"second.kvp2");
}

TEST_F(StatusComponentTest, TheStyleTemplatesAreReadWhenBuilt) {
  // Release, then acquire, builds a new component. Its templates are the ones it reads on
  // construction, with no show() involved.
  System::Service<Component::StatusComponent>::release();
  status = &System::Service<Component::StatusComponent>::acquire();
  EXPECT_EQ(status->leftTemplate, L"{ProjectName}  {SceneName}  {Resolution}  {FrameRate}  {SamplingRate}");
  EXPECT_EQ(status->rightTemplate, L"{CurrentTime} / {TotalTime}  [{CurrentFrame}/{TotalFrame}]");
}

}  // namespace

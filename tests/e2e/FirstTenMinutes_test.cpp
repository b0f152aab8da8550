#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/EditorTest.h"
#include "e2e/MediaCheck.h"
#include "e2e/ProjectText.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using kvtest::ScreenShot;
using Spans = std::vector<std::pair<int, int>>;

constexpr int kClipFrames = 150;
// Where play starts (inside the text object), read off an empty layer's row.
constexpr int kCursorFrame = 70, kEmptyLayer = 5;
// The player bar's play button and time counter in the window (the preview fills the window's middle above
// the timeline; the bar is its bottom strip).
constexpr std::pair<int, int> kPlayButton{878, 644};
constexpr kvtest::ScreenRect kCounter{262, 634, 96, 20};
// The preview's picture area in the window, above the player bar.
constexpr kvtest::ScreenRect kPreview{258, 24, 764, 600};
const char* const kTitle = "Hello";
// How far the title is dragged in the preview, in screen pixels.
constexpr std::pair<int, int> kTitleShift{-120, 60};
// The scene ends with the clip, moved to frame 30.
constexpr int kSceneFrames = kClipFrames + 30;
// Where the text object goes: clear of the clip's boundaries at 30 and 180 by more than the snapping radius.
constexpr int kTextFrame = 60;
// The text block's item row of the size, and the size typed in.
constexpr int kSizeRow = 13;
const char* const kTypedSize = "72";
// Where the drag source sits: on the screen, right of and below the editor's window.
constexpr int kSourceX = 1400, kSourceY = 850;

// A user's first ten minutes with the editor, started as a user starts it and driven by input events only.
class FirstTenMinutes : public kvtest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    // The user's files: a 5 s 1280x720 30 fps H.264 clip with a 440 Hz sound, and a picture.
    clip = outputFile("clip.mp4");
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=5", "-f", "lavfi",
                                "-i", "sine=frequency=440:sample_rate=48000:duration=5", "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}));
    picture = outputFile("picture.png");
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1", picture}));
  }

  // Step 1: the main window in its default layout, the timeline found in it.
  void expectDefaultLayout() {
    ScreenShot shot = waitFor([&](const ScreenShot& s) { return locate(s); }, 30s);
    shot = waitStill();
    step("started");
    std::string why;
    ASSERT_TRUE(screen.locateTimeline(shot, window, &why)) << why;
    EXPECT_GE(screen.rowCount, 6) << "layer rows shown";
    for (int layer = 1; layer <= 3; ++layer) EXPECT_EQ(screen.objectsOnLayer(shot, layer), Spans{}) << layer;
    // The menu bar: captions drawn on the strip above the client area.
    const kvtest::ScreenRect menu{window.x, window.y, window.width, 18};
    const uint32_t menuBack = shot.at(window.x + window.width - 4, window.y + 9);
    EXPECT_GT(shot.count(menu, [&](uint32_t p) { return ScreenShot::distance(p, menuBack) > 96; }), 100)
        << "menu captions";
    // The footer along the bottom: its colour with the scene's summary in the style's text colour.
    const kvtest::ScreenRect footer{window.x, window.y + window.height - 20, window.width, 16};
    EXPECT_GT(shot.count(footer, [&](uint32_t p) { return p == screen.colours.footer; }), window.width * 8);
    EXPECT_GT(shot.count(footer, [&](uint32_t p) { return ScreenShot::distance(p, screen.colours.text) < 48; }), 30);
    // Left of the timeline: the media explorer's file view (the toolkit's white list) above the scene list;
    // right of it the object list above the object setting window, on the editor's background.
    const kvtest::ScreenRect left{window.x, window.y + 20, screen.frame0X - 100 - window.x, window.height - 44};
    EXPECT_GT(shot.count(left, [](uint32_t p) { return p == 0xffffff; }), 20000) << "explorer";
    const int rightX = screen.objectAreaRight + 30;
    const kvtest::ScreenRect right{rightX, window.y + 20, window.x + window.width - rightX, window.height - 44};
    EXPECT_GT(shot.count(right, [&](uint32_t p) { return p == screen.colours.background; }), 20000)
        << "object list and setting window";
    // The preview: the new scene's black picture, of the scene's shape (1920x1080), on the preview's lighter
    // background, and the player bar's time counter below it.
    // (The preview draws its first picture after the window shows.)
    const auto black = [](uint32_t p) { return p == 0; };
    shot = waitFor([&](const ScreenShot& s) { return previewPicture(s, black).width > 0; }, 10s);
    const kvtest::ScreenRect picture = previewPicture(shot, black);
    EXPECT_GT(picture.width, kPreview.width * 3 / 4) << "no black picture in the preview";
    EXPECT_NEAR(picture.width * 9.0 / 16, picture.height, 3) << "the picture's shape";
    EXPECT_NE(shot.at(window.x + kPreview.x + 4, window.y + kPreview.y + 4), 0u) << "the preview's background";
    const kvtest::ScreenRect counter{window.x + kCounter.x, window.y + kCounter.y, kCounter.width, kCounter.height};
    const auto light = [](uint32_t p) { return (p >> 16 & 0xff) > 0xa0 && (p >> 8 & 0xff) > 0xa0 && (p & 0xff) > 0xa0; };
    EXPECT_GT(shot.count(counter, light), 30) << "the player bar's time counter";
  }

  bool locate(const ScreenShot& shot) {
    std::string why;
    return screen.locateTimeline(shot, window, &why);
  }

  // Step 3: the clip dragged from another program's window onto layer 1 at frame 0. reaction (when given)
  // receives the time from the release to the object on the screen.
  void dropClip(std::chrono::milliseconds* reaction = nullptr) {
    kvtest::ChildProgram::Options options;
    options.argv = {kvtest::binDir() + "/kv_drag_source", std::to_string(kSourceX), std::to_string(kSourceY), clip};
    options.environment = {server->environment(), "QT_QPA_PLATFORM=xcb"};
    options.outputFile = outputFile("drag-source.log");
    kvtest::ChildProgram source(options);
    ASSERT_TRUE(source.started());
    const auto ready = std::chrono::steady_clock::now() + 20s;
    while (kvtest::readFile(options.outputFile).find("ready") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), ready) << "the drag source did not show";
      std::this_thread::sleep_for(50ms);
    }
    // The timeline found again on the still screen: the window may have taken its size after the last look.
    ASSERT_TRUE(locate(waitStill())) << "the timeline is not found";
    const kvtest::ScreenRect row = screen.layerRow(1);
    ASSERT_TRUE(input->drag(kSourceX + 60, kSourceY + 30, screen.frameX(2), row.y + row.height / 2, 12));
    // The clip's bar, of its length (a row lit as the drop's target is longer).
    const ScreenShot shot = waitFor(
        [&](const ScreenShot& s) {
          const Spans objects = screen.objectsOnLayer(s, 1);
          return objects.size() == 1 && std::abs(objects[0].second - objects[0].first - kClipFrames) <= 2;
        },
        10s, reaction);
    step("clip-dropped");
    const Spans objects = screen.objectsOnLayer(shot, 1);
    ASSERT_EQ(objects.size(), 1u) << kvtest::describeSpans(objects);
    EXPECT_NEAR(objects[0].first, 0, 1);
    EXPECT_NEAR(objects[0].second, kClipFrames, 2) << "the clip's length";
  }

  // Waits until layer 1 shows the clip's object starting at the frame; reaction (when given) receives the
  // time it took.
  ::testing::AssertionResult clipStartsAt(int frame, const std::string& name,
                                          std::chrono::milliseconds* reaction = nullptr) {
    const auto at = [&](const Spans& objects) {
      return objects.size() == 1 && std::abs(objects[0].first - frame) <= 1 &&
             std::abs(objects[0].second - objects[0].first - kClipFrames) <= 2;
    };
    const ScreenShot shot = waitFor([&](const ScreenShot& s) { return at(screen.objectsOnLayer(s, 1)); }, 5s, reaction);
    step(name);
    const Spans objects = screen.objectsOnLayer(shot, 1);
    if (at(objects)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "layer 1 shows " << kvtest::describeSpans(objects) << " after " << name;
  }

  // Step 4: the object dragged 30 frames to the right; undone; redone. The reactions (when given) receive the
  // three times from the input to the changed screen.
  void moveUndoRedo(std::chrono::milliseconds* reactions = nullptr) {
    std::chrono::milliseconds ignored[3] = {};
    std::chrono::milliseconds* times = reactions ? reactions : ignored;
    const kvtest::ScreenRect row = screen.layerRow(1);
    const int y = row.y + row.height * 3 / 4;
    ASSERT_TRUE(input->drag(screen.frameX(75), y, screen.frameX(105), y, 10));
    EXPECT_TRUE(clipStartsAt(30, "moved", &times[0]));
    // Undo and redo are the Edit menu's keyboard commands.
    ASSERT_TRUE(input->key("ctrl+z"));
    EXPECT_TRUE(clipStartsAt(0, "undone", &times[1]));
    ASSERT_TRUE(input->key("ctrl+shift+z"));
    EXPECT_TRUE(clipStartsAt(30, "redone", &times[2]));
  }

  // Step 5: a text object added through the timeline's context menu on layer 3, at a frame clear of the clip's
  // boundaries (so the target frame does not snap). The menu is walked with the keyboard: its first entry
  // "オブジェクトを追加" opens the list of object kinds, of which "テキスト" is the fourth.
  void addTextObject() {
    const kvtest::ScreenRect row = screen.layerRow(3);
    ASSERT_TRUE(rightClickForMenu(screen.frameX(kTextFrame), row.y + row.height / 2));
    for (const char* key : {"Down", "Right", "Down", "Down", "Down"}) ASSERT_TRUE(input->key(key));
    step("add-text-menu");
    ASSERT_TRUE(input->key("Return"));
    const ScreenShot shot = waitFor([&](const ScreenShot& s) { return !screen.objectsOnLayer(s, 3).empty(); }, 5s);
    step("text-added");
    const Spans objects = screen.objectsOnLayer(shot, 3);
    ASSERT_EQ(objects.size(), 1u) << kvtest::describeSpans(objects);
    EXPECT_NEAR(objects[0].first, kTextFrame, 1);
  }

  // Step 6 (the size): the text's "サイズ" (the 14th item of the text block) dragged up on its slider, then set
  // by typing a number into the slider's edit box. The saved project shows the value in the end.
  void changeTextSize() {
    ScreenShot shot = waitStill();
    std::string why;
    ASSERT_TRUE(screen.locateSettingRows(shot, window, &why)) << why;
    const kvtest::ScreenRect slider = screen.settingSlider(shot, kSizeRow);
    ASSERT_GT(slider.width, 0) << "no slider on the size row";
    const int x = slider.x + slider.width / 2, y = slider.y + slider.height / 2;
    ASSERT_TRUE(input->drag(x, y, x + 40, y, 8));
    const auto changed = [&](const ScreenShot& before) {
      return [&before, slider](const ScreenShot& s) { return s.countDifferent(before, slider) > 10; };
    };
    ScreenShot dragged = waitFor(changed(shot), 5s);
    step("size-dragged");
    EXPECT_GT(dragged.countDifferent(shot, slider), 10) << "the value did not change";
    dragged = waitStill();
    // A click without a drag opens the edit box over the value.
    ASSERT_TRUE(input->click(x, y));
    waitFor(changed(dragged), 5s);
    ASSERT_TRUE(input->key("ctrl+a"));
    ASSERT_TRUE(input->type(kTypedSize));
    ASSERT_TRUE(input->key("Return"));
    const ScreenShot typed = waitStill();
    step("size-typed");
    EXPECT_GT(typed.countDifferent(dragged, slider), 10) << "the typed value is not shown";
  }

  // Opens the menu bar's File menu (the bar's first caption) and walks it with the keyboard: downs presses of
  // Down from the top, or of Up from the bottom when negative. The entry is left highlighted.
  void fileMenu(int downs) {
    ASSERT_TRUE(clickForMenu(window.x + 24, window.y + 9, 1)) << "the File menu did not open";
    for (int i = 0; i < std::abs(downs); ++i) ASSERT_TRUE(input->key(downs > 0 ? "Down" : "Up"));
  }

  // Waits for a dialog and rests the pointer on it, so the keys go to it; its place.
  kvtest::ScreenRect dialogWithPointer(const char* what) {
    const std::optional<kvtest::ScreenRect> box = waitForDialog(10s);
    if (!box) {
      ADD_FAILURE() << "no " << what;
      return {};
    }
    input->move(box->x + box->width / 2, box->y + box->height / 2);
    waitStill(2s);
    return *box;
  }

  // Step 2: File > New project, the dialog's fields set to 1280 x 720 at 30 fps. The footer's scene summary
  // changes; the saved project shows the values in step 9.
  void newProject() {
    const ScreenShot before = waitStill();
    ASSERT_NO_FATAL_FAILURE(fileMenu(1));
    step("file-menu-new-project");
    ASSERT_TRUE(input->key("Return"));
    const kvtest::ScreenRect box = dialogWithPointer("new project dialog");
    ASSERT_GT(box.width, 0);
    for (const char* value : {"1280", "720"}) {
      ASSERT_TRUE(input->key("ctrl+a") && input->type(value) && input->key("Tab"));
    }
    ASSERT_TRUE(input->key("ctrl+a") && input->type("30"));
    step("new-project-dialog");
    // Past the sampling rate to the OK button, pressed with the space bar.
    ASSERT_TRUE(input->key("Tab") && input->key("Tab") && input->key("space"));
    ASSERT_TRUE(waitDialogsClosed(10s)) << "the dialog stayed";
    const kvtest::ScreenRect footer{window.x, window.y + window.height - 20, window.width / 3, 16};
    const ScreenShot shot = waitFor([&](const ScreenShot& s) { return s.countDifferent(before, footer) > 20; }, 5s);
    step("new-project");
    EXPECT_GT(shot.countDifferent(before, footer), 20) << "the footer's scene summary did not change";
    std::string why;
    ASSERT_TRUE(screen.locateTimeline(shot, window, &why)) << why;
  }

  // Sets the frame cursor by clicking the time gauge above the layers; false when the cursor did not go there.
  bool setCursor(int frame) {
    if (!input->click(screen.frameX(frame), screen.layer1Top - 12)) return false;
    const auto there = [&](const ScreenShot& s) { return std::abs(screen.cursorFrame(s, kEmptyLayer) - frame) <= 1; };
    return there(waitFor(there, 5s));
  }

  // Step 5 (the title): the text block's text box (the setting window's widest box of the grouping colour, four
  // rows tall, reached by scrolling the window down) takes a typed title; the preview, at a frame inside the
  // text object, shows it: the box of its pixels that changed.
  void typeTitle() {
    ASSERT_TRUE(setCursor(kCursorFrame)) << "the time gauge did not move the cursor";
    const int settingX = screen.objectAreaRight + 60 + (window.x + window.width - screen.objectAreaRight - 60) / 2;
    const int settingY = window.y + window.height - 120;
    ASSERT_TRUE(input->move(settingX, settingY));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(input->click(settingX, settingY, 5));
    untitled = waitStill();
    const ScreenShot& before = untitled;
    step("setting-scrolled");
    // The box's top frame: below the object list (the window's upper half), the first line of one colour
    // other than the window's own wider than any button or slider.
    const uint32_t grouping = screen.colours.grouping;
    kvtest::ScreenRect box;
    for (int y = window.y + window.height / 2; y < window.y + window.height - 40 && box.width == 0; ++y) {
      for (int x = screen.objectAreaRight + 30; x < window.x + window.width - 160 && box.width == 0; ++x) {
        const uint32_t colour = before.at(x, y);
        if (colour == grouping) continue;
        const auto runs = kvtest::runsInRow(before, y, x, x + 400, [colour](uint32_t p) { return p == colour; });
        if (!runs.empty() && runs[0].first == x && runs[0].second - x >= 150) box = {x, y, runs[0].second - x, 60};
      }
    }
    ASSERT_GT(box.width, 0) << "no text box in the setting window";
    ASSERT_TRUE(input->click(box.x + 20, box.y + 10));
    ASSERT_TRUE(input->type(kTitle));
    const kvtest::ScreenRect preview{window.x + kPreview.x, window.y + kPreview.y, kPreview.width, kPreview.height};
    const ScreenShot shot = waitFor(
        [&](const ScreenShot& s) { return kvtest::differenceBox(s, before, preview, 48).width > 20; }, 5s);
    step("title-typed");
    titleBox = kvtest::differenceBox(waitStill(), before, preview, 48);
    EXPECT_GT(titleBox.width, 20) << "the preview does not show the title";
    (void)shot;
  }

  // Step 6 (the place): the title dragged in the preview by its middle; its pixels follow the pointer.
  void dragTitle() {
    ASSERT_GT(titleBox.width, 0);
    const int x = titleBox.x + titleBox.width / 2, y = titleBox.y + titleBox.height / 2;
    const ScreenShot before = waitStill();
    ASSERT_TRUE(input->drag(x, y, x + kTitleShift.first, y + kTitleShift.second, 8));
    const kvtest::ScreenRect preview{window.x + kPreview.x, window.y + kPreview.y, kPreview.width, kPreview.height};
    waitFor([&](const ScreenShot& s) { return kvtest::differenceBox(s, before, preview, 48).width > 20; }, 5s);
    // The pointer leaves the preview: resting on the title, it would soon show the object's tooltip there, which
    // the picture's comparison would take for part of the title.
    ASSERT_TRUE(input->move(window.x + kPreview.x / 2, window.y + kPreview.y + kPreview.height / 2));
    const kvtest::ScreenRect moved = kvtest::differenceBox(waitStill(), untitled, preview, 48);
    step("title-dragged");
    EXPECT_NEAR(moved.x + moved.width / 2, x + kTitleShift.first, 6) << "the title did not follow across";
    EXPECT_NEAR(moved.y + moved.height / 2, y + kTitleShift.second, 6) << "the title did not follow down";
    titleBox = moved;
  }

  // The scene's picture in the preview: the span through the preview's middle that passes the test.
  kvtest::ScreenRect previewPicture(const ScreenShot& shot, const std::function<bool(uint32_t)>& inPicture) const {
    const int midX = window.x + kPreview.x + kPreview.width / 2, midY = window.y + kPreview.y + kPreview.height / 2;
    const auto across = kvtest::runsInRow(shot, midY, window.x + kPreview.x, midX + kPreview.width / 2, inPicture, 8);
    const auto down = kvtest::runsInColumn(shot, midX, window.y + kPreview.y, midY + kPreview.height / 2, inPicture, 8);
    if (across.size() != 1 || down.size() != 1) return {};
    return {across[0].first, down[0].first, across[0].second - across[0].first, down[0].second - down[0].first};
  }

  // Step 7: the cursor set on the time gauge, 2 s of play started and stopped with the player bar's play
  // button: the time counter keeps advancing while it plays and stands still once stopped.
  void playTwoSeconds() {
    ASSERT_TRUE(setCursor(kCursorFrame)) << "the time gauge did not move the cursor";
    const ScreenShot before = waitStill();
    const kvtest::ScreenRect counter{window.x + kCounter.x, window.y + kCounter.y, kCounter.width, kCounter.height};
    const int playX = window.x + kPlayButton.first, playY = window.y + kPlayButton.second;
    ASSERT_TRUE(input->click(playX, playY));
    const auto started = std::chrono::steady_clock::now();
    const ScreenShot first = waitFor([&](const ScreenShot& s) { return s.countDifferent(before, counter) > 20; }, 5s);
    EXPECT_GT(first.countDifferent(before, counter), 20) << "the time counter did not move";
    std::this_thread::sleep_until(started + 1900ms);
    const ScreenShot later = step("playing");
    EXPECT_GT(later.countDifferent(first, counter), 20) << "the time counter stopped advancing";
    // Stopped with the space bar (the Display menu's key for play and stop), the pointer resting on the
    // preview.
    ASSERT_TRUE(input->move(playX - 300, playY - 200));
    ASSERT_TRUE(input->key("space"));
    std::this_thread::sleep_for(500ms);
    const ScreenShot stopped = step("stopped");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(server->capture().countDifferent(stopped, counter), 0) << "the time counter still moves";
  }

  // Step 8: File > Export through the first output plug-in (the AVI writer), the file named in the file dialog.
  // The footer shows the progress; ffprobe reads the scene's size, frame count and sound from the file.
  void exportAvi() {
    exported = outputFile("export.avi");
    const ScreenShot before = waitStill();
    // "ファイル出力" is the third entry from the bottom; its list of plug-ins opens to the right.
    ASSERT_NO_FATAL_FAILURE(fileMenu(-3));
    ASSERT_TRUE(input->key("Right"));
    step("file-menu-export");
    ASSERT_TRUE(input->key("Return"));
    ASSERT_GT(dialogWithPointer("file dialog").width, 0);
    ASSERT_TRUE(input->type(exported));
    step("export-file-dialog");
    ASSERT_TRUE(input->key("Return"));
    const kvtest::ScreenRect footer{window.x, window.y + window.height - 20, window.width, 16};
    ScreenShot shot = waitFor([&](const ScreenShot& s) { return s.countDifferent(before, footer) > 50; }, 10s);
    step("export-progress");
    EXPECT_GT(shot.countDifferent(before, footer), 50) << "the footer shows no progress";
    // The footer gives its texts back when the export has ended.
    shot = waitFor([&](const ScreenShot& s) { return s.countDifferent(before, footer) == 0; }, 120s);
    step("exported");
    ASSERT_EQ(shot.countDifferent(before, footer), 0) << "the export did not end";
    EXPECT_EQ(loggedErrors(), std::vector<std::string>{});
    const std::optional<kvtest::VideoFacts> facts = kvtest::probeVideo(exported);
    ASSERT_TRUE(facts) << "ffprobe cannot read " << exported;
    EXPECT_EQ(facts->width, 1280);
    EXPECT_EQ(facts->height, 720);
    EXPECT_EQ(facts->frames, kSceneFrames) << "the scene's frame count";
    EXPECT_TRUE(facts->hasSound);
    EXPECT_GT(kvtest::soundLevel(exported), 0.05) << "the clip's sound is not in the file";
    expectTitleWherePreviewed();
  }

  // The exported picture at the preview's frame: the title's white (the clip has none) where the preview showed
  // it in the scene. The clip's own colours are not compared: its file does not say its colour matrix, and the
  // editor and the ffmpeg tool read such HD files by different ones.
  void expectTitleWherePreviewed() {
    ASSERT_GT(titleBox.width, 0);
    const ScreenShot frame = kvtest::decodeFrame(exported, kCursorFrame, outputFile("export-frame.png"));
    ASSERT_FALSE(frame.empty()) << "the picture at frame " << kCursorFrame << " does not decode";
    int left = frame.width, top = frame.height, right = -1, bottom = -1;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint32_t p = frame.at(x, y);
        if ((p >> 16 & 0xff) < 0xe0 || (p >> 8 & 0xff) < 0xe0 || (p & 0xff) < 0xe0) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, left) << "no title in the exported picture";
    const kvtest::ScreenRect text{left, top, right + 1 - left, bottom + 1 - top};
    EXPECT_LT(text.width, frame.width / 2) << "more than the title is white";
    // The preview's picture: its pixels other than the preview's background around it.
    const uint32_t back = untitled.at(window.x + kPreview.x + 4, window.y + kPreview.y + 4);
    const kvtest::ScreenRect picture =
        previewPicture(untitled, [back](uint32_t p) { return ScreenShot::distance(p, back) > 16; });
    ASSERT_GT(picture.width, 0) << "the scene's picture is not found in the preview";
    const double scale = static_cast<double>(frame.width) / picture.width;
    EXPECT_NEAR((titleBox.x + titleBox.width / 2.0 - picture.x) * scale, text.x + text.width / 2.0, 24);
    EXPECT_NEAR((titleBox.y + titleBox.height / 2.0 - picture.y) * scale, text.y + text.height / 2.0, 24);
  }

  // Step 9: the project saved (File > Save, named in the file dialog, then Ctrl+S), the editor ended through File > Exit and
  // started again with the saved file: the objects are where they were.
  void saveQuitReopen() {
    const ScreenShot before = waitStill();
    const Spans clipLayer = screen.objectsOnLayer(before, 1), textLayer = screen.objectsOnLayer(before, 3);
    const std::string saved = outputFile("first.kvp2");
    // "プロジェクトを保存" is the fifth entry from the bottom; a project without a name asks for one.
    ASSERT_NO_FATAL_FAILURE(fileMenu(-5));
    step("file-menu-save");
    ASSERT_TRUE(input->key("Return"));
    ASSERT_GT(dialogWithPointer("save dialog").width, 0);
    ASSERT_TRUE(input->type(saved));
    step("save-dialog");
    ASSERT_TRUE(input->key("Return"));
    ASSERT_TRUE(waitDialogsClosed(10s)) << "the save dialog stayed";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (kvtest::readFile(saved).find("[scene.0]") == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    // Once named, Ctrl+S writes it again without asking.
    ASSERT_TRUE(std::filesystem::remove(saved));
    ASSERT_TRUE(input->key("ctrl+s"));
    const auto again = std::chrono::steady_clock::now() + 10s;
    while (kvtest::readFile(saved).find("[scene.0]") == std::string::npos && std::chrono::steady_clock::now() < again) {
      std::this_thread::sleep_for(50ms);
    }
    const std::string text = kvtest::readFile(saved);
    ASSERT_NE(text.find("[scene.0]"), std::string::npos) << "Ctrl+S did not write the project again";
    // The save's message came and went in the footer: its left text (the scene's summary) shows again.
    const kvtest::ScreenRect footer{window.x, window.y + window.height - 20, window.width / 3, 16};
    const auto summaryShown = [&](const ScreenShot& s) {
      return s.count(footer, [&](uint32_t p) { return ScreenShot::distance(p, screen.colours.text) < 48; }) > 30;
    };
    EXPECT_TRUE(summaryShown(waitFor(summaryShown, 5s))) << "the footer's texts are gone after the save";
    for (const char* expected : {"video.width=1280", "video.height=720", "video.rate=30", "frame=30,179"}) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " is not in the saved project";
    }
    ASSERT_NO_FATAL_FAILURE(fileMenu(-1));
    step("file-menu-exit");
    ASSERT_TRUE(input->key("Return"));
    const std::optional<int> status = waitEditorExit(60s);
    ASSERT_TRUE(status) << "File > Exit did not end the editor";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    ASSERT_TRUE(startEditor({saved}));
    // The objects start where they did (their bars are drawn unselected now, so only the starts compare).
    const auto sameStarts = [](const Spans& a, const Spans& b) {
      return a.size() == 1 && b.size() == 1 && std::abs(a[0].first - b[0].first) <= 1;
    };
    const ScreenShot shot = waitFor(
        [&](const ScreenShot& s) {
          return locate(s) && sameStarts(screen.objectsOnLayer(s, 1), clipLayer) &&
                 sameStarts(screen.objectsOnLayer(s, 3), textLayer);
        },
        30s);
    step("reopened");
    std::string why;
    ASSERT_TRUE(screen.locateTimeline(shot, window, &why)) << why;
    EXPECT_TRUE(sameStarts(screen.objectsOnLayer(shot, 1), clipLayer))
        << kvtest::describeSpans(screen.objectsOnLayer(shot, 1)) << "for " << kvtest::describeSpans(clipLayer);
    EXPECT_TRUE(sameStarts(screen.objectsOnLayer(shot, 3), textLayer))
        << kvtest::describeSpans(screen.objectsOnLayer(shot, 3)) << "for " << kvtest::describeSpans(textLayer);
  }

  // Right-clicks and waits for the popup menu (a change of the screen larger than the frame marker's).
  bool rightClickForMenu(int x, int y) { return clickForMenu(x, y, 3); }

  // Clicks and waits for a menu to open (a change of the screen larger than the frame marker's).
  bool clickForMenu(int x, int y, int button) {
    const ScreenShot before = server->capture();
    if (!input->click(x, y, button)) return false;
    const ScreenShot shot = waitFor(
        [&](const ScreenShot& s) {
          return s.countDifferent(before, {0, 0, s.width, s.height}) > 2000;
        },
        5s);
    return shot.countDifferent(before, {0, 0, shot.width, shot.height}) > 2000;
  }

  // Ends the editor as its user does and checks that it ended cleanly; a question whether to discard the
  // changes is answered with Return (OK).
  void quit() {
    editor->signal(SIGTERM);
    if (!waitEditorExit(2s)) {
      if (const std::optional<kvtest::ScreenRect> box = waitForDialog(5s)) {
        step("discard-question");
        ASSERT_TRUE(input->move(box->x + box->width / 2, box->y + box->height / 2));
        ASSERT_TRUE(input->key("Return"));
      }
    }
    const std::optional<int> status = waitEditorExit(60s);
    ASSERT_TRUE(status) << "the editor did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(sanitizerReports(), "");
  }

  // The lines of the log file at the error level.
  std::vector<std::string> loggedErrors() const {
    std::vector<std::string> errors;
    std::istringstream lines(logText());
    for (std::string line; std::getline(lines, line);) {
      if (line.find("[ERROR]") != std::string::npos) errors.push_back(line);
    }
    return errors;
  }

  std::string clip;
  std::string picture;
  // The preview before the title was typed (step 5).
  ScreenShot untitled;
  // Where the preview showed the title, on the screen (steps 5 and 6).
  kvtest::ScreenRect titleBox;
  // The exported file (step 8).
  std::string exported;
};


TEST_F(FirstTenMinutes, AUserBuildsExportsSavesAndReopensAProject) {
  ASSERT_TRUE(startEditor());
  ASSERT_NO_FATAL_FAILURE(expectDefaultLayout());
  ASSERT_NO_FATAL_FAILURE(newProject());
  ASSERT_NO_FATAL_FAILURE(dropClip());
  ASSERT_NO_FATAL_FAILURE(moveUndoRedo());
  ASSERT_NO_FATAL_FAILURE(addTextObject());
  ASSERT_NO_FATAL_FAILURE(changeTextSize());
  ASSERT_NO_FATAL_FAILURE(typeTitle());
  ASSERT_NO_FATAL_FAILURE(dragTitle());
  ASSERT_NO_FATAL_FAILURE(playTwoSeconds());
  ASSERT_NO_FATAL_FAILURE(exportAvi());
  ASSERT_NO_FATAL_FAILURE(saveQuitReopen());
  EXPECT_EQ(loggedErrors(), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(FirstTenMinutes, ADamagedProjectGivesAnErrorBoxAndAnEmptyProject) {
  // A saved project where the disk lost a block: zeros over the scene's format keys.
  const std::string file = outputFile("damaged.kvp2");
  std::string text = kvtest::figureProject(file, 1, 3, 5, 20);
  text.replace(text.find("video.width"), 64, std::string(64, '\0'));
  kvtest::writeFile(file, text);
  ASSERT_TRUE(startEditor({file}));
  const std::optional<kvtest::ScreenRect> box = waitForDialog(30s);
  step("error-box");
  ASSERT_TRUE(box) << "no error box";
  EXPECT_NE(logText().find("ini file parameter"), std::string::npos) << "the log names the failure";
  // The box is answered with the keyboard, the pointer resting on it.
  ASSERT_TRUE(input->move(box->x + box->width / 2, box->y + box->height / 2));
  ASSERT_TRUE(input->key("Return"));
  ASSERT_TRUE(waitDialogsClosed(10s)) << "the box stayed";
  const ScreenShot shot = waitFor([&](const ScreenShot& s) { return locate(s); }, 10s);
  step("empty-project");
  std::string why;
  ASSERT_TRUE(screen.locateTimeline(shot, window, &why)) << why;
  for (int layer = 1; layer <= 4; ++layer) EXPECT_EQ(screen.objectsOnLayer(shot, layer), Spans{}) << layer;
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(FirstTenMinutes, StepsOneToFourStayResponsiveWithAThousandObjects) {
  // 1000 circles on layers 3 to 22, so the first two rows are free for the clip; ten frames long every 15
  // frames, so the clip's start and end after the move (frames 30 and 180) fall on their boundaries and the
  // move's snapping keeps them there.
  const std::string file = outputFile("thousand.kvp2");
  kvtest::writeFile(file, kvtest::figureProject(file, 3, 20, 50, 10));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(startEditor({file}));
  const auto shown = std::chrono::steady_clock::now();
  const auto drawn = [&](const ScreenShot& s) { return locate(s) && screen.objectsOnLayer(s, 3).size() > 20; };
  std::chrono::milliseconds load{};
  waitFor(drawn, 30s, &load);
  waitStill();
  ASSERT_TRUE(drawn(step("thousand-objects"))) << "the project's objects are not drawn";
  std::chrono::milliseconds reactions[4] = {};
  ASSERT_NO_FATAL_FAILURE(dropClip(&reactions[0]));
  ASSERT_NO_FATAL_FAILURE(moveUndoRedo(&reactions[1]));
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("[ times    ] window %lld ms after the start, objects drawn %lld ms later; drop %lld ms, move %lld ms, "
              "undo %lld ms, redo %lld ms\n",
              static_cast<long long>(ms(shown - started)), static_cast<long long>(load.count()),
              static_cast<long long>(reactions[0].count()), static_cast<long long>(reactions[1].count()),
              static_cast<long long>(reactions[2].count()), static_cast<long long>(reactions[3].count()));
  for (const auto& reaction : reactions) EXPECT_LT(reaction, 1000ms);
  ASSERT_NO_FATAL_FAILURE(quit());
}

}  // namespace

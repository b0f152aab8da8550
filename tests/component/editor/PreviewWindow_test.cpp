/*
 * Drives the preview window end to end inside PreviewFixture. Each case builds squares, renders
 * with showFrame or settle, and reads the shown colour with rgb at client pixels from xOf and yOf.
 * Pointer, key, wheel and file-drop input goes through the fixture's input. The cases then check
 * the model and the windows: object X and Y in the output, undo step counts, the selection, footer
 * text, recorded menus and message boxes, dialog values and the clipboard bitmap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "component/editor/ClipboardRecorder.h"
#include "component/editor/PreviewTest.h"
#include "effect/EffectService.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "render/RenderService.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"
#include "system/Clipboard.h"
#include "system/File.h"
#include "system/Text.h"
#include "window/FooterBar.h"
#include "window/control/ScrollBarControl.h"
#include "window/dialog/DialogTemplate.h"

namespace {

using kvtest::PreviewFixture;

class PreviewWindow : public PreviewFixture {
 protected:
  // The X and Y items of an object's output, in scene pixels.
  static double xOfObject(const std::shared_ptr<Edit::Object>& object) { return output(object).x.valueAt(0); }
  static double yOfObject(const std::shared_ptr<Edit::Object>& object) { return output(object).y.valueAt(0); }
  // Scene pixels per pixel of the picture on screen.
  double sceneScale() const {
    const Component::DisplayRect& r = preview->preview->pane->displayRect;
    // 640 scene pixels over the picture's shown width, so a drag of n screen pixels should move an
    // object by n × sceneScale.
    return 640.0 / (r.right - r.left);
  }
  int paneCentreX() const { return pane().fullRect.left + pane().fullRect.width / 2; }
  int paneCentreY() const { return pane().fullRect.top + pane().fullRect.height / 2; }
};

TEST_F(PreviewWindow, TheFrameShowsTheObjectsColourWhereTheObjectIs) {
  square(0, 100, -50, 255, 0, 0);
  edit().setFocusObject(nullptr);  // no anchors over the picture
  showFrame(0);
  ASSERT_TRUE(preview->preview->bitmap);
  // The red square is 100 wide around (100, -50), while (-200, 100) lies outside it on the black
  // background.
  EXPECT_EQ(rgb(xOf(100), yOf(-50)), 0xFF0000u);
  EXPECT_EQ(rgb(xOf(-200), yOf(100)), 0x000000u);
  // Fitted: the whole width of the pane, the scene's aspect, no scroll bars.
  const Component::DisplayRect& r = pane().displayRect;
  EXPECT_FLOAT_EQ(r.left, 0.0f);
  EXPECT_FLOAT_EQ(r.right, static_cast<float>(pane().fullRect.width));
  // The aspect check is cross-multiplied so it needs no division: height × 640 equals width × 360.
  EXPECT_FLOAT_EQ((r.bottom - r.top) * 640.0f, (r.right - r.left) * 360.0f);
  EXPECT_FALSE(preview->preview->scrollShown);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PreviewWindow, AZoomLargerThanTheAreaScrollsAroundTheSamePoint) {
  square(0, 0, 0, 0, 255, 0, 20);
  edit().setFocusObject(nullptr);
  showFrame(0);
  Component::PreviewControl& area = *preview->preview;
  const Control::ScrollBarControl& across = *area.horizontalBar;
  const Control::ScrollBarControl& down = *area.verticalBar;
  // A 20-pixel square at the centre stays under the pane's middle at 200 %, 37 %, a zoom past the
  // largest and a negative one, so each zoom change keeps the centre point in place.
  for (const int zoom : {200, 37, 100000, -5}) {
    preview->setDisplayZoom(zoom);
    EXPECT_EQ(rgb(paneCentreX(), paneCentreY()), 0x00FF00u) << zoom;  // the middle stays in the middle
  }
  preview->setDisplayZoom(200);
  EXPECT_TRUE(area.scrollShown);
  // At 200 % the scroll ranges are the doubled scene size, 1280 x 720, and the horizontal page
  // equals the pane's width.
  EXPECT_EQ(across.maximum, 1280);
  EXPECT_EQ(down.maximum, 720);
  EXPECT_EQ(across.viewEnd - across.viewStart, pane().fullRect.width);
  area.setScrollPosition(5000, -20);
  // An out-of-range position is clamped: 5000 becomes 1280 minus the page, and -20 becomes 0. The
  // picture's left edge then sits at the negative horizontal start.
  EXPECT_EQ(across.viewStart, 1280 - (across.viewEnd - across.viewStart));
  EXPECT_EQ(down.viewStart, 0);
  EXPECT_FLOAT_EQ(pane().displayRect.left, static_cast<float>(-across.viewStart));
  preview->setDisplayZoom(0);
  EXPECT_FALSE(area.scrollShown);
  EXPECT_FALSE(across.visible);

  // Zoom in and out through the "PreviewZoom" list, from the fitted zoom when the picture fits.
  const int32_t fitted = area.shownPercent();
  const std::vector<int32_t> list = Component::PreviewControl::zoomList();
  ASSERT_FALSE(list.empty());
  // From a fitting zoom the step starts at the shown percent and lands on a larger entry of the
  // list.
  preview->stepDisplayZoom(1);
  EXPECT_GT(preview->displayZoom, fitted);
  EXPECT_NE(std::find(list.begin(), list.end(), preview->displayZoom), list.end());
  const int32_t larger = preview->displayZoom;
  preview->stepDisplayZoom(-1);
  EXPECT_LT(preview->displayZoom, larger);
  EXPECT_GE(preview->displayZoom, 1);
  preview->setDisplayZoom(list.back());
  preview->stepDisplayZoom(1);  // past the end: stays
  EXPECT_EQ(preview->displayZoom, list.back());
  EXPECT_EQ(rgb(paneCentreX(), paneCentreY()), 0x00FF00u);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PreviewWindow, DraggingTheCentreAnchorMovesTheObjectByTheProjectedDistanceAsOneStep) {
  edit().anchorObjectMoveSnap = 0;
  const auto object = square(0, 0, 0, 255, 0, 0);
  showFrame(0);
  const int32_t steps = scene().undoHistory.getStepCount();
  // The drag starts on the square's centre, where its anchor lies, and moves 64 by 32 screen
  // pixels.
  drag(xOf(0), yOf(0), xOf(0) + 64, yOf(0) + 32);
  EXPECT_NEAR(xOfObject(object), 64 * sceneScale(), 1.0);
  EXPECT_NEAR(yOfObject(object), 32 * sceneScale(), 1.0);
  // The whole drag adds a single undo step and leaves recording off. One undo returns both
  // coordinates to 0.
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps + 1);
  EXPECT_FALSE(undo().recording);
  // The new frame shows it there (beside its centre, which its anchors cover).
  EXPECT_EQ(rgb(xOf(static_cast<float>(xOfObject(object)) + 30), yOf(static_cast<float>(yOfObject(object)) + 30)),
            0xFF0000u);
  undo().undo();
  EXPECT_DOUBLE_EQ(xOfObject(object), 0.0);
  EXPECT_DOUBLE_EQ(yOfObject(object), 0.0);
}

TEST_F(PreviewWindow, SelectedObjectsMoveTogetherAndUndoAsOneStepAndTheClickSelectionEnds) {
  edit().anchorObjectMoveSnap = 0;
  const auto a = square(0, -150, 0, 255, 0, 0);
  const auto b = square(1, 150, 0, 0, 0, 255);
  edit().setFocusObject(nullptr);
  // Both squares are selected and none is focused, so dragging a's anchor moves b by the same 40 ×
  // sceneScale in one undo step. The selection is empty once the gesture ends.
  edit().addSelectObject(a, false);
  edit().addSelectObject(b, false);
  showFrame(0);
  const int32_t steps = scene().undoHistory.getStepCount();
  drag(xOf(-150), yOf(0), xOf(-150) + 40, yOf(0));
  const double moved = 40 * sceneScale();
  EXPECT_NEAR(xOfObject(a), -150 + moved, 1.0);
  EXPECT_NEAR(xOfObject(b), 150 + moved, 1.0);
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps + 1);
  EXPECT_TRUE(scene().selection.empty());
  undo().undo();
  EXPECT_DOUBLE_EQ(xOfObject(a), -150.0);
  EXPECT_DOUBLE_EQ(xOfObject(b), 150.0);
}

TEST_F(PreviewWindow, ADragEndedByALostCaptureKeepsWhatWasAppliedAsOneStep) {
  edit().anchorObjectMoveSnap = 0;
  const auto object = square(0, 0, 0, 255, 0, 0);
  showFrame(0);
  const int32_t steps = scene().undoHistory.getStepCount();
  input->move(xOf(0), yOf(0));
  input->press(xOf(0), yOf(0));
  // Four moves of 10 pixels make 40 and the two Right keys add 2, so the object sits at 42 ×
  // sceneScale while the button is still down.
  for (int i = 1; i <= 4; ++i) input->move(xOf(0) + 10 * i, yOf(0));
  // Arrow keys add a pixel each to the pointer's offset.
  input->keyDown(Platform::VirtualKey::Right);
  input->keyDown(Platform::VirtualKey::Right);
  EXPECT_NEAR(xOfObject(object), 42 * sceneScale(), 1.0);
  Platform::WindowMessage lost;
  lost.type = Platform::WindowMessage::Type::CaptureChanged;
  // CaptureChanged ends the drag as a release would: no drag mode, recording stopped, one step
  // kept. The later release at +40 changes neither the position nor the step count.
  mouse().processMessage(lost);
  EXPECT_EQ(pane().dragMode, Component::PreviewVideoControl::kNoDrag);
  EXPECT_FALSE(undo().recording);
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps + 1);
  input->release(xOf(0) + 40, yOf(0));
  settle();
  EXPECT_NEAR(xOfObject(object), 42 * sceneScale(), 1.0);
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps + 1);
}

// A source that draws nothing, or fails while `failing` is set.
class FailingSource : public Effect::EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト失敗";
  // Read by inputVideo as frames render and set by the test between frames, hence atomic.
  static inline std::atomic<bool> failing{false};
  FailingSource() : EffectBase(kName, kSource, kVideo, kVideo, L"") {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<FailingSource>(); }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext&) override {
    if (failing) throw std::runtime_error("the test source failed.");
    result.reset();
    return result;
  }
};

TEST_F(PreviewWindow, AFrameThatFailsKeepsTheLastPictureAndSaysSoInTheFooter) {
  // Registered so that createObject can find the source by kName.
  System::Service<Effect::EffectService>::get()->registerEffect<FailingSource>();
  square(0, 0, 0, 255, 0, 0);
  Edit::EditCommand::createObject(FailingSource::kName, 1, 0,
                                  [](const std::shared_ptr<Edit::Object>& object, Edit::UpdateSection&) {
                                    object->end = 29;  // inside the section: the preview renders meanwhile
                                  });
  showFrame(0);
  EXPECT_EQ(rgb(xOf(0), yOf(0)), 0xFF0000u);
  Window::FooterBar& footer = *windows().footer();
  const std::wstring before = footer.leftText();

  FailingSource::failing = true;
  showFrame(1);
  // Frame 1 throws, yet the last good picture stays and the footer's left text names the failed
  // frame in brackets. Frame 2 renders again and brings back the earlier footer text.
  EXPECT_EQ(rgb(xOf(0), yOf(0)), 0xFF0000u);
  EXPECT_NE(footer.leftText().find(L"フレームの描画に失敗しました [1]"), std::wstring::npos) << System::wideToUtf8(footer.leftText());
  EXPECT_TRUE(prompt.shown.empty());  // no exception box for every frame

  FailingSource::failing = false;
  showFrame(2);
  EXPECT_EQ(footer.leftText(), before);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PreviewWindow, CopyingTheFrameGivesTheClipboardTheRenderedImage) {
  kvtest::ClipboardRecorder clipboard;
  square(0, 100, 0, 255, 0, 0);
  struct Case {
    uint32_t format;
    uint16_t bitCount;
  } cases[] = {{88, 24}, {System::Clipboard::kFormatBgra, 32}};
  for (const Case& c : cases) {
    clipboard.bitmap.clear();
    Component::PreviewEditComponent::copyImageToClipboard(c.format);
    settle();
    System::Clipboard::BitmapInfo info;
    ASSERT_TRUE(System::Clipboard::readBitmapInfo(clipboard.bitmap.data(), clipboard.bitmap.size(), info)) << c.format;
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 360);
    EXPECT_EQ(info.bitCount, c.bitCount);
    // Rows are stored bottom-up after the header, so row y from the top is at 359 - y. The square
    // centred 100 right of the middle covers pixel 420 on row 180, while pixel 100 is background.
    const auto pixel = [&](int x, int y) {  // B, G, R of a pixel counted from the top
      const uint8_t* p = clipboard.bitmap.data() + System::Clipboard::kHeaderSize +
                         size_t(359 - y) * info.rowSize + size_t(x) * (c.bitCount / 8);
      return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    EXPECT_EQ(pixel(420, 180), 0xFF0000u) << c.format;
    EXPECT_EQ(pixel(100, 180), 0x000000u) << c.format;
    if (c.bitCount == 32) {
      // In the 32-bit image the fourth byte of a pixel is alpha: 255 inside the square and 0 on
      // the empty background. Row 179 from the bottom is y 180 from the top.
      EXPECT_EQ(clipboard.bitmap[System::Clipboard::kHeaderSize + size_t(179) * info.rowSize + 420 * 4 + 3], 255);
      EXPECT_EQ(clipboard.bitmap[System::Clipboard::kHeaderSize + size_t(179) * info.rowSize + 100 * 4 + 3], 0);
    }
  }
}

TEST_F(PreviewWindow, TheContextMenuFollowsTheSelectionAndSetsTheZoom) {
  const auto object = square(0, 0, 0, 255, 0, 0);
  edit().setFocusObject(nullptr);
  showFrame(0);
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"拡大表示/200%"); };
  // The click at (-250, -150) misses the square, so the recorded menu holds the entries for an
  // empty spot, each with its state appended, and choosing the zoom entry sets 200 %.
  input->click(xOf(-250), yOf(-150), Platform::WindowInput::Right);
  settle();
  ASSERT_EQ(prompt.menus.size(), 1u);
  const std::vector<std::string>& empty = prompt.menus[0];
  ASSERT_GE(empty.size(), 6u);
  EXPECT_EQ(empty[0], "貼り付け [grey]");
  EXPECT_EQ(empty[1], "-");
  EXPECT_EQ(empty[2], "グリッド(カメラ制御)の表示 [checked]");
  EXPECT_EQ(preview->displayZoom, 200);

  // Over the object's outline: the object is selected and the edit entries come first.
  preview->setDisplayZoom(0);
  std::vector<std::shared_ptr<Edit::Object>> selectedDuringMenu;
  prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
    selectedDuringMenu = scene().selection.objects;
    return 0;
  };
  // (30, 30) lies inside the 100-wide square. The callback copies the selection while the menu is
  // open and returns 0.
  input->click(xOf(30), yOf(30), Platform::WindowInput::Right);
  settle();
  ASSERT_EQ(prompt.menus.size(), 2u);
  EXPECT_EQ(prompt.menus[1][0], "切り取り");
  EXPECT_EQ(selectedDuringMenu, (std::vector<std::shared_ptr<Edit::Object>>{object}));
  EXPECT_TRUE(scene().selection.empty());  // a click's selection lasts for the gesture
}

TEST_F(PreviewWindow, TheCameraGridDialogStoresBothValuesInTheVideoSettings) {
  showFrame(0);
  Render::RenderVideoWorker& video = Render::RenderService::instance()->videoWorker;
  std::vector<std::wstring> shown;
  Platform::DialogInput::whenShown([&](Platform::DialogWindow& window) {
    std::vector<Platform::DialogControl*> edits;
    for (const auto& control : window.controls())
      if (control->kind() == Platform::DialogControl::Kind::Edit && control->id() != 0) edits.push_back(control.get());
    ASSERT_EQ(edits.size(), 2u);
    for (Platform::DialogControl* edit : edits) shown.push_back(edit->text());
    edits[0]->setText(L"50");
    edits[1]->setText(L"2500");
    for (const auto& control : window.controls())
      if (control->id() == Dialog::DialogTemplate::kOkId) Platform::DialogInput::click(*control);
  });
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"オプション/グリッド(カメラ制御)の設定");
  };
  input->click(paneCentreX(), paneCentreY(), Platform::WindowInput::Right);
  settle();
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"200", L"10000"}));
  EXPECT_FLOAT_EQ(video.cameraGridStep, 50.0f);
  EXPECT_FLOAT_EQ(video.cameraGridRange, 2500.0f);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PreviewWindow, TheWheelStepsTheCursorWithinTheScene) {
  square(0, 0, 0, 255, 0, 0);
  const int32_t last = scene().length;
  std::vector<int> told;
  System::Service<Event::EventService>::get()->currentFrameListeners.push_back([&](int frame) { told.push_back(frame); });
  showFrame(last);
  // At the last frame a forward notch (-120) keeps the cursor there, yet listeners still hear the
  // frame: told gets last from showFrame, last again, then last - 1.
  input->wheel(paneCentreX(), paneCentreY(), -120);
  EXPECT_EQ(scene().cursorFrame, last);
  input->wheel(paneCentreX(), paneCentreY(), 120);
  EXPECT_EQ(scene().cursorFrame, last - 1);
  EXPECT_EQ(told, (std::vector<int>{last, last, last - 1}));
}

TEST_F(PreviewWindow, DroppedFilesGoBelowTheOccupiedLayersAndBadOnesAreRefused) {
  kvtest::TempDir dir;
  const auto file = [&](const std::string& name, const std::string& content = "") {
    kvtest::writeFile(dir.file(name), content);
    return System::utf8ToWide(dir.file(name));
  };
  const auto sound = [&](const std::string& name) {
    kvtest::writePcm16Wav(dir.file(name), 48000, 1, std::vector<int16_t>(4800, 0));
    return System::utf8ToWide(dir.file(name));
  };
  const std::wstring media = sound("a.wav"), media2 = sound("b.wav"), media3 = sound("c.wav");
  const std::wstring unknown = file("a.xyz");
  const std::wstring damaged = file("broken.kvp2", "[project]\r\nfile=x\r\n[scene.0]\r\nvideo.width=oops\r\n");
  const std::wstring language = file("LANG.KVL2", "[Message]\n");
  struct Case {
    std::wstring path;
    bool accepted;
  } overs[] = {{media, true}, {unknown, false}, {damaged, true}, {language, true}};
  for (const Case& c : overs) {
    // Hovering accepts media, a project even when damaged, and a language file, and refuses an
    // unknown extension. dragLeave ends each hover.
    EXPECT_EQ(input->dragFiles({c.path}, paneCentreX(), paneCentreY()), c.accepted) << System::wideToUtf8(c.path);
    input->dragLeave();
  }

  square(3, 0, 0, 255, 0, 0);
  square(4, 0, 0, 255, 0, 0);
  scene().displayLayer = 3;
  edit().setCurrentFrame(5);
  // Layers 3 and 4 hold squares and displayLayer is 3, so three sounds dropped at frame 5 go one
  // per layer to 5, 6 and 7, each starting at 5.
  EXPECT_TRUE(input->dropFiles({media, media2, media3}, paneCentreX(), paneCentreY()));
  for (const int32_t layer : {5, 6, 7}) {
    const Edit::SceneLayer& row = scene().getSceneLayer(layer);
    ASSERT_EQ(row.objects.size(), 1u) << layer;
    EXPECT_EQ(row.objects[0]->start, 5) << layer;
  }

  // A supported file and an unsupported one: the first is added, then the error, and the drop is refused.
  EXPECT_FALSE(input->dropFiles({media, unknown}, paneCentreX(), paneCentreY()));
  // The supported file still lands on layer 8 before the unknown one raises the box.
  EXPECT_EQ(scene().getSceneLayer(8).objects.size(), 1u);
  settle();
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, L"このファイルには対応していません");

  // A damaged project, and a file that is no project at all: the load says so, the drop is refused and the open
  // project stays.
  const std::wstring noise = file("noise.kvp2", kvtest::randomBytes(2048));
  size_t boxes = prompt.shown.size();
  for (const std::wstring& project : {damaged, noise}) {
    EXPECT_FALSE(input->dropFiles({project}, paneCentreX(), paneCentreY()));
    settle();
    ASSERT_EQ(prompt.shown.size(), boxes + 2);  // the discard question, then the load's error
    EXPECT_EQ(prompt.shown.back().text, L"プロジェクトの読み込みに失敗しました");
    EXPECT_EQ(scene().getSceneLayer(8).objects.size(), 1u);
    boxes = prompt.shown.size();
  }
}

TEST_F(PreviewWindow, AHiddenTinyOrHugePreviewTakesNoHarm) {
  square(0, 0, 0, 255, 0, 0);
  showFrame(0);
  const uint64_t shown = preview->preview->bitmapGeneration;
  preview->setVisible(false);
  windows().relayout();
  showFrame(3);
  EXPECT_EQ(preview->preview->bitmapGeneration, shown);  // nothing asked, nothing taken
  preview->setVisible(true);
  preview->right = 0.001f;
  preview->bottom = 0.001f;
  windows().relayout();
  showFrame(4);
  // Once visible again, even at 0.001 of the layout, a new frame is taken, and the zoom changes
  // that follow must not raise any box.
  EXPECT_NE(preview->preview->bitmapGeneration, shown);
  for (const int zoom : {0, 100, 4000}) preview->setDisplayZoom(zoom);

  // A huge window: the fitted picture is enlarged as it is drawn, the object in its place.
  preview->right = preview->bottom = 1.0f;
  setLayoutExtent(10000, 10000);
  windows().relayout();
  preview->setDisplayZoom(0);
  showFrame(5);
  // A width above 640 shows the picture drawn larger than the scene. (30, -30) falls inside the
  // square and (-200, 100) outside it.
  EXPECT_GT(pane().displayRect.right - pane().displayRect.left, 640.0f);
  EXPECT_EQ(rgb(xOf(30), yOf(-30)), 0xFF0000u);
  EXPECT_EQ(rgb(xOf(-200), yOf(100)), 0x000000u);
  EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace

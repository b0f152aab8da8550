/*
 * Tests the edit commands that change effects and objects: setting or loading effects into chains,
 * enabling and locking, camera against clipping, movements on linked items, layer ranges from a
 * selection, and preview view settings. Each call runs inside the `CommandTest` fixture's
 * `expectOneStep` or `expectNoChange` helpers, with objects placed through `add`. Some tests
 * replace entries of `Edit::EditHooks` with lambdas. This stands in for keyboard state, the number
 * dialog and the render worker's setting store, so the commands can be driven without a UI.
 * Messages shown to the user are read back through `loop.drain()`, and log lines through `logged`.
 */
#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using Edit::EditCommand;
using kvtest::CommandTest;
namespace names = kvtest::names;

// Effect names in chain order, for comparing whole chains.
std::vector<std::wstring> chain(const Edit::Object& object) {
  std::vector<std::wstring> out;
  for (const auto& effect : object.effects) out.emplace_back(effect->name);
  return out;
}

TEST_F(CommandTest, EffectsAreSetAndLoadedIntoChains) {
  auto object = add(names::kImage, 0, 0, 99);
  object->sectionOffsets = {40};
  // The second Mosaic is anchored on the Draw output, so it lands ahead of Blur, as the chain
  // check below shows.
  expectOneStep([&] { EditCommand::setEffect(object, names::kBlur, nullptr, false); });
  expectOneStep([&] { EditCommand::setEffect(object, names::kMosaic, object->effects[1], false); });
  EXPECT_EQ(chain(*object), (std::vector<std::wstring>{names::kImage, names::kDraw, names::kMosaic, names::kBlur}));
  // Replacing the anchor: the new effect takes its place.
  expectOneStep([&] { EditCommand::setEffect(object, names::kEcho, object->effects[2], true); });
  EXPECT_EQ(chain(*object), (std::vector<std::wstring>{names::kImage, names::kDraw, names::kEcho, names::kBlur}));
  // A new input drops the filters that no longer fit and brings its own output.
  expectOneStep([&] { EditCommand::setEffect(object, names::kSound, object->effects[0], false); });
  EXPECT_EQ(chain(*object), (std::vector<std::wstring>{names::kSound, names::kSoundOut, names::kEcho}));
  // An unknown effect name throws, and the helper checks that the scene was left unchanged.
  expectNoChange([&] { EXPECT_THROW(EditCommand::setEffect(object, L"無い効果", nullptr, false), std::runtime_error); });

  kvtest::TempDir dir;
  // An effect file with one section naming Echo and giving Y the value 9.
  kvtest::writeFile(dir.file("echo.effect"),
                    "[Effect.0]\r\neffect.name=" + System::wideToUtf8(names::kEcho) + "\r\nY=9\r\n");
  expectOneStep([&] {
    // Anchored on the sound output, the loaded Echo goes to slot 2, ahead of the existing Echo,
    // and carries Y = 9 from the file.
    EditCommand::loadEffect(object, System::utf8ToWide(dir.file("echo.effect")), object->effects[1], false);
  });
  EXPECT_EQ(chain(*object), (std::vector<std::wstring>{names::kSound, names::kSoundOut, names::kEcho, names::kEcho}));
  EXPECT_EQ(kvtest::number(*object->effects[2], L"Y").toString(), "9");
  expectNoChange([&] { EditCommand::loadEffect(object, System::utf8ToWide(dir.file("none.effect")), nullptr, false); });
  // The failed load of a missing file posts exactly one message to the user.
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました"});
  EXPECT_TRUE(logged("setEffect", L"set effect [ぼかし] layer=0 frame=0"));
}

TEST_F(CommandTest, ASceneChangeThatBecomesARangeControlJoinsItsRowsRanges) {
  auto byName = add(names::kSceneChange, 0, 0, 99);
  auto byAlias = add(names::kSceneChange, 1, 0, 99);
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("group.effect"), "[Effect.0]\r\neffect.name=" + System::wideToUtf8(names::kGroup) + "\r\n");
  // One scene change becomes a group control by name, the other through an effect file. Both paths
  // must add a range entry to their own row.
  expectOneStep([&] { EditCommand::setEffect(byName, names::kGroup, nullptr, false); });
  expectOneStep([&] { EditCommand::loadEffect(byAlias, System::utf8ToWide(dir.file("group.effect")), nullptr, false); });
  for (int32_t row : {0, 1}) EXPECT_EQ(scene().getSceneLayer(row).rangeCache.size(), 1u) << row;
  // Two undos revert both conversions: the object governs nothing again, and both rows' range
  // caches are empty.
  undo().undo();
  undo().undo();
  EXPECT_EQ(byName->controlObject, 0);
  for (int32_t row : {0, 1}) EXPECT_TRUE(scene().getSceneLayer(row).rangeCache.empty()) << row;
}

TEST_F(CommandTest, EffectsAndObjectsAreEnabledAndLocked) {
  auto video = add(names::kImage, 0, 0, 99);
  auto filters = add(names::kBlur, 1, 0, 99);
  filters->addEffect(names::kMosaic, nullptr);
  filters->addEffect(names::kEcho, nullptr);
  expectOneStep([&] { EditCommand::setEnableEffect(video, video->effects[1], false); });
  EXPECT_TRUE(video->effects[1]->disable);
  undo().undo();
  EXPECT_FALSE(video->effects[1]->disable);
  undo().redo();
  // Disabling whole objects sets `disable` on every effect of each one. The all-filter object on
  // row 1 then no longer comes back from the scene lookup at frame 10.
  expectOneStep([&] { EditCommand::setEnableObject({filters, video}, false); });
  for (const auto& effect : filters->effects) EXPECT_TRUE(effect->disable);
  EXPECT_TRUE(video->effects[0]->disable);
  EXPECT_EQ(scene().getLayerObject(1, 10, 1), nullptr);
  // Locking an input also locks its output in slot 1.
  expectOneStep([&] { EditCommand::setLockEffect(video, video->effects[0], true); });  // the output locks too
  EXPECT_TRUE(video->effects[1]->lock);
  // Locking a filter touches that filter only, as the tuple below shows.
  expectOneStep([&] { EditCommand::setLockEffect(filters, filters->effects[1], true); });
  EXPECT_EQ(std::make_tuple(filters->effects[0]->lock, filters->effects[1]->lock, filters->effects[2]->lock),
            std::make_tuple(false, true, false));
  expectOneStep([&] { EditCommand::setLockObject({filters}, false); });
  // An empty object list records nothing.
  expectNoChange([&] { EditCommand::setLockObject({}, true); });
  // With Ctrl held, a button of one target acts on every target.
  bool ctrl = true;
  // The hook reports Ctrl as held until `ctrl` is cleared below.
  Edit::EditHooks::get().isCtrlDown = [&] { return ctrl; };
  select({video, filters});
  expectOneStep([&] { EditCommand::setEnableTargetObject(video, true); });
  EXPECT_FALSE(filters->effects[2]->disable);
  expectOneStep([&] { EditCommand::setLockTargetObject(filters, true); });
  EXPECT_TRUE(video->effects[0]->lock);
  ctrl = false;
  // With Ctrl released, only the target object changes, and the other selected object keeps its
  // state.
  expectOneStep([&] { EditCommand::setEnableTargetObject(video, false); });
  EXPECT_TRUE(video->effects[0]->disable);
  EXPECT_FALSE(filters->effects[0]->disable);
}

TEST_F(CommandTest, CameraAndClippingExcludeEachOther) {
  auto object = add(names::kImage, 0, 0, 99);
  // Turning clipping on leaves camera at 0. Turning camera on later clears clipping, so at most
  // one of the two is set.
  expectOneStep([&] { EditCommand::setEnableClippingObject(object, true); });
  EXPECT_EQ(object->clipping, 1);
  EXPECT_EQ(object->camera, 0);
  expectOneStep([&] { EditCommand::setEnableClippingObject(object, false); });
  EXPECT_EQ(object->camera, 0);
  expectOneStep([&] { EditCommand::setEnableCameraObject(object, true); });
  EXPECT_EQ(object->clipping, 0);
  EXPECT_EQ(object->camera, 1);
  // Enabling camera when it is already on records nothing.
  expectNoChange([&] { EditCommand::setEnableCameraObject(object, true); });
}

TEST_F(CommandTest, MovementsChangeForTheItemAndItsLinks) {
  auto object = add(names::kImage, 0, 0, 99);
  object->sectionOffsets = {50};
  object->addEffect(names::kPosition, nullptr);
  auto& position = static_cast<kvtest::Position&>(*object->effects[2]);
  // Setting 移動無し on X here records nothing.
  expectNoChange([&] { EditCommand::setMovement(object, position.x, L"移動無し"); });
  // Setting the movement on Y also sets it on X and Z through their link. Offset 50 gives each
  // item three values: start, inner point and end.
  expectOneStep([&] { EditCommand::setMovement(object, position.y, L"直線移動"); });
  for (auto* item : {&position.x, &position.y, &position.z}) {
    EXPECT_STREQ(item->movement->name, L"直線移動");
    EXPECT_EQ(item->values.size(), 3u);
  }
  // Two of three linked items have accelerate on, the item itself off: all end on.
  position.x.flags = 0;
  position.y.flags = Effect::EffectItemNumber::kAccelerate;
  position.z.flags = Effect::EffectItemNumber::kAccelerate;
  expectOneStep([&] { EditCommand::toggleMovementFlag(object, position.x, Effect::EffectItemNumber::kAccelerate); });
  for (auto* item : {&position.x, &position.y, &position.z}) EXPECT_EQ(item->flags, 1u);
  // Two-point mode on an unlinked item resizes its values.
  Effect::EffectItemNumber& x = kvtest::number(*object->effects[0], L"X");
  x.fromString("1.0,2.0,3.0,直線移動,0");
  // Two-point mode on an unlinked item keeps the first and last of its three values, 1.0 and 3.0,
  // and rewrites the flag field of the string.
  expectOneStep([&] { EditCommand::toggleMovementFlag(object, x, Effect::EffectItemNumber::kTwoPoint); });
  EXPECT_EQ(x.toString(), "1.0,3.0,直線移動,4");
  // A movement with a fixed value count keeps the last value, as resizing does.
  object->sectionOffsets = {30, 60};
  x.fromString("1.0,2.0,3.0,4.0,直線移動,0");
  // With offsets {30, 60}, X holds four values. The new movement keeps only the last one, 4.0.
  expectOneStep([&] { EditCommand::setMovement(object, x, L"移動無し"); });
  EXPECT_EQ(x.toString(), "4.0");
  object->sectionOffsets = {50};
  // Settings of a movement with parameters, through the number dialog; cancelled: nothing.
  expectOneStep([&] { EditCommand::setMovement(object, position.x, L"ランダム移動"); });
  // The movement's default parameter shows up on Y, so the link carried it from X.
  EXPECT_EQ(position.y.getMovementParams(), std::vector<double>{15.0});
  // With the default dialog hook nothing is entered, and nothing is recorded.
  expectNoChange([&] { EditCommand::inputMovementSettings(object, position.x); });
  Edit::EditHooks::get().showNumberDialog = [](const std::wstring& title, const std::wstring& label, int32_t& value,
                                               int32_t, int32_t) {
    EXPECT_EQ(title, L"ランダム移動");
    EXPECT_EQ(label, L"設定値");
    EXPECT_EQ(value, 15);
    value = 4;
    return true;
  };
  // The dialog gets the current parameter 15 and returns 4, which is then written to every linked
  // item.
  expectOneStep([&] { EditCommand::inputMovementSettings(object, position.x); });
  for (auto* item : {&position.x, &position.y, &position.z}) EXPECT_EQ(item->params, std::vector<double>{4.0});
  EXPECT_TRUE(logged("setMovement", L"set move type [移動無し] layer=0 frame=0"));
}

TEST_F(CommandTest, LayerRangesReachTheLowestSelectedLayer) {
  auto camera = add(names::kCamera, 1, 0, 99);
  auto lowCamera = add(names::kCamera, 4, 0, 99);
  auto a = add(names::kImage, 2, 0, 99);
  auto b = add(names::kImage, 3, 0, 99);
  select({a, b});
  expectNoChange([] { EditCommand::setLayerRangeToSelection(); });  // no control object selected
  select({camera, a, b, lowCamera});
  expectOneStep([] { EditCommand::setLayerRangeToSelection(); });
  EXPECT_EQ(camera->effects[0]->getLayerRange().value, 3);
  EXPECT_EQ(lowCamera->effects[0]->getLayerRange().value, 0);
  ASSERT_EQ(scene().getSceneLayer(1).rangeCache.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(1).rangeCache[0].range, 3);
}

TEST_F(CommandTest, PreviewViewSettingsGoToTheRenderWorker) {
  std::vector<std::pair<std::string, int32_t>> stored;
  // The hook records each key and value that the commands pass on to the render worker.
  Edit::EditHooks::get().setRenderViewSetting = [&](const char* key, int32_t value) { stored.emplace_back(key, value); };
  int notified = 0;
  // Each view setting notifies object-update listeners once with a null object, so three calls
  // give three notices.
  events().objectUpdateListeners.push_back([&](std::shared_ptr<Edit::Object>& object) {
    EXPECT_EQ(object, nullptr);
    ++notified;
  });
  // These view settings change no document state, so no undo step is recorded for any of them.
  expectNoChange([] {
    EditCommand::setCameraGrid(true);
    EditCommand::setCameraFreeView(false);
    EditCommand::setVisibleClippingObjectView(true);
  });
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, int32_t>>{
                        {"CameraGrid", 1}, {"CameraFreeView", 0}, {"VisibleClippingObject", 1}}));
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(logged("setCameraFreeView", L"set camera free view enable=0"));
}

}  // namespace

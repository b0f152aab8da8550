/*
 * Tests EffectBase defaults through Probe, a minimal subclass with two check items. Edits of those
 * items are forwarded to itemEvent only when the item asks for notification. A second test checks
 * how the registry picks a source effect for dropped files once EffectHooks supplies the media
 * callbacks.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "EffectTestSupport.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemCheck.h"

namespace {

class Probe : public Effect::EffectBase {
 public:
  Probe() : EffectBase(L"プローブ", 3, 1, 1, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Probe>(); }
  // Stores the event's code and item so the test can see what notifyItemEdit sent; returning true
  // reports the event as handled.
  bool itemEvent(const Effect::EffectEvent& event) override {
    lastCode = event.code;
    lastItem = static_cast<const Effect::EffectItem*>(event.data);
    return true;
  }
  Effect::EffectItemCheck quiet{items, L"静か"};
  Effect::EffectItemCheck loud{items, L"通知"};
  // 0 means no event has arrived yet.
  int32_t lastCode = 0;
  const Effect::EffectItem* lastItem = nullptr;
};

TEST(EffectBaseTest, DefaultsAndItemNotification) {
  auto probe = std::make_shared<Probe>();
  EXPECT_EQ(probe->getDisplayName(), L"プローブ");
  EXPECT_STREQ(probe->category, L"");
  EXPECT_EQ(probe->getDefaultInputEffect(), nullptr);
  EXPECT_FALSE(probe->hasAudio(0));
  // getLayerRange is not overridden here, so it throws, and the message names the method.
  try {
    probe->getLayerRange();
    FAIL();
  } catch (const std::runtime_error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("not implement."), std::string::npos);
    EXPECT_NE(text.find("Effect::EffectBase::getLayerRange"), std::string::npos);
  }

  probe->loud.notifyOnChange = true;
  // The quiet item does not ask for notification, so no event arrives.
  probe->notifyItemEdit(nullptr, nullptr, probe, probe->quiet);
  EXPECT_EQ(probe->lastCode, 0);
  probe->notifyItemEdit(nullptr, nullptr, probe, probe->loud);
  EXPECT_EQ(probe->lastCode, Effect::EffectEvent::kItemEdited);
  EXPECT_EQ(probe->lastItem, &probe->loud);
}

class DropTest : public kvtest::RegistryTest {};

TEST_F(DropTest, DroppedFilesFindTheirSourceEffect) {
  Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  // No hooks are installed yet, so nothing is droppable and no effect is found.
  EXPECT_FALSE(registry.isDroppableFile(L"/m/clip.mp4"));  // no input service installed
  EXPECT_EQ(registry.getInputEffectName(L"/m/clip.mp4"), nullptr);
  hooks.isVideoExtension = [](const std::wstring& extension) { return extension == L"mp4" || extension == L"png"; };
  hooks.isAudioExtension = [](const std::wstring& extension) { return extension == L"wav"; };
  hooks.openMedia = [](const std::wstring& path) -> std::optional<Effect::EffectHooks::MediaInfo> {
    if (path.ends_with(L".mp4")) return Effect::EffectHooks::MediaInfo{true, true, 300};
    if (path.ends_with(L".png")) return Effect::EffectHooks::MediaInfo{true, false, 1};
    if (path.ends_with(L".wav")) return Effect::EffectHooks::MediaInfo{false, true, 0};
    return std::nullopt;
  };
  // An upper-case extension is accepted too.
  EXPECT_TRUE(registry.isDroppableFile(L"/m/CLIP.MP4"));
  // An svg file counts as droppable even though no effect is found for it below.
  EXPECT_TRUE(registry.isDroppableFile(L"/m/shape.svg"));
  EXPECT_FALSE(registry.isDroppableFile(L"/m/notes.txt"));
  // The effect chosen follows the flags openMedia returns for each file.
  EXPECT_STREQ(registry.getInputEffectName(L"/m/clip.mp4"), L"動画ファイル");
  EXPECT_STREQ(registry.getInputEffectName(L"/m/still.png"), L"画像ファイル");
  EXPECT_STREQ(registry.getInputEffectName(L"/m/voice.wav"), L"音声ファイル");
  EXPECT_EQ(registry.getInputEffectName(L"/m/shape.svg"), nullptr);  // no SVG reader installed
  // The hooks are shared, so resetting them keeps these callbacks out of other tests.
  hooks = Effect::EffectHooks();
}

}  // namespace

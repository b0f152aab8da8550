#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "SettingTestSupport.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "render/RenderService.h"
#include "system/RenderTaskType.h"

namespace {

using kvtest::Picture;
using kvtest::names::kPicture;

// The setting window with the render service. The preview window, which asks for a frame whenever an object
// changes, is stood in for by a listener that does what it does: an interactive (latest-request-wins) request of
// the cursor frame.
class PreviewFollowTest : public kvtest::SettingFixture {
 protected:
  void SetUp() override {
    SettingFixture::SetUp();
    System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    render_ = &System::Service<Render::RenderService>::acquire();
    scene().videoWidth = 64;
    scene().videoHeight = 36;
    edit().getEventService().objectUpdateListeners.push_back([this](std::shared_ptr<Edit::Object>&) {
      ++requests;
      render_->videoWorker.requestRenderingFrame(Render::RenderTaskType::Preview, scene().cursorFrame,
                                                 [this](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                   ++rendered;
                                                 });
    });
  }
  void TearDown() override {
    render_->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    SettingFixture::TearDown();
  }

  Render::RenderService* render_ = nullptr;
  int requests = 0;
  std::atomic<int> rendered{0};
};

}  // namespace

TEST_F(PreviewFollowTest, ASliderDragAsksForFramesAndTheLastOneShowsTheNewValue) {
  const auto object = add(kPicture, 0, 0, 99);
  edit().setCurrentFrame(0);  // on the first point: the frame shows the edited value itself
  edit().setFocusObject(object);
  Picture& picture = dynamic_cast<Picture&>(*object->effects.front());
  auto* x = control<Component::EffectItemNumberControl>(picture.x);
  ASSERT_NE(x, nullptr);
  Picture::renderedX = 0.0;
  requests = 0;

  const auto [cx, cy] = centre(*x->firstSlider->valueButton);
  input->move(cx, cy);
  input->press(cx, cy);
  for (int d = 5; d <= 60; d += 5) input->move(cx + d, cy);
  input->release(cx + 60, cy);
  const double value = picture.x.valueAt(0);
  ASSERT_NE(value, 0.0);
  EXPECT_GE(requests, 2);  // every change asks

  // Requests that a newer one replaced need not render; the newest always does, with the value as it ended.
  render_->videoWorker.flush();
  EXPECT_GE(rendered.load(), 1);
  EXPECT_LE(rendered.load(), requests);
  EXPECT_DOUBLE_EQ(Picture::renderedX.load(), value);
}

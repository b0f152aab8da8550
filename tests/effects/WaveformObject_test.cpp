#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effects/SourceObjectTest.h"
#include "effects/waveform/WaveImageInput.h"
#include "media/audio/AudioBuffer.h"
#include "render/RenderAudioWorker.h"

namespace {

using Effect::WaveImageInput;
using kvtest::Pixels;

class WaveformObject : public kvtest::SourceObjectTest {
 protected:
  std::shared_ptr<Edit::Object> addWaveform(int32_t w, int32_t h, int32_t layer = 1) {
    std::shared_ptr<Edit::Object> object = add(WaveImageInput::kName, layer);
    WaveImageInput& wave = waveOf(object);
    wave.width.setValueAt(w, 0);
    wave.height.setValueAt(h, 0);
    return object;
  }
  static WaveImageInput& waveOf(const std::shared_ptr<Edit::Object>& object) {
    return source<WaveImageInput>(object);
  }

  // A frame's sound as the audio worker hands it over: stereo, both channels a sine of the period (in samples).
  static std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> sine(double period, double amplitude,
                                                                          int32_t samples = 1600) {
    auto buffer = std::make_shared<Render::RenderAudioWorker::RenderingBuffer>();
    buffer->audioBuffer->allocate(samples, 2);
    for (int32_t c = 0; c < 2; ++c) {
      float* s = buffer->audioBuffer->getChannelData(c);
      for (int32_t i = 0; i < samples; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * i / period));
    }
    buffer->complete(nullptr);
    return buffer;
  }
  // The object's picture at frame 0 from the buffer.
  std::unique_ptr<Media::ResourceBuffer> draw(const std::shared_ptr<Edit::Object>& object,
                                              std::shared_ptr<Render::PreInputBuffer> buffer) {
    Render::VideoRenderContext context = contextOf(object, 0);
    context.preInputBuffer = std::move(buffer);
    std::unique_ptr<Media::ResourceBuffer> result;
    std::unique_ptr<Media::ResourceBuffer>& image = waveOf(object).inputVideo(result, context);
    EXPECT_FALSE(context.preInputBuffer);  // used once
    return std::move(image);
  }

  // Per column: the topmost and bottommost inked rows (-1 when the column has no ink).
  struct Column {
    int top = -1, bottom = -1;
    float middle() const { return (top + bottom) * 0.5f; }
  };
  static std::vector<Column> columns(const Media::ResourceBuffer& image) {
    const Pixels pixels = kvtest::readPixels(const_cast<Media::ResourceBuffer&>(image));
    std::vector<Column> result(image.width);
    for (uint32_t x = 0; x < image.width; ++x)
      for (uint32_t y = 0; y < image.height; ++y) {
        if (pixels.at(x, y)[3] < 0.5f) continue;
        if (result[x].top < 0) result[x].top = static_cast<int>(y);
        result[x].bottom = static_cast<int>(y);
      }
    return result;
  }
  // Where the ink's middle crosses the picture's middle row going down the picture (a sample turning positive):
  // once per period of the sine.
  static std::vector<int> crossings(const std::vector<Column>& c, float middle) {
    std::vector<int> found;
    for (size_t x = 1; x < c.size(); ++x)
      if (c[x - 1].middle() < middle && c[x].middle() >= middle) found.push_back(static_cast<int>(x));
    return found;
  }
};

// A sine of period 50 samples: one column per sample (or per resolution cell), the levels of +-1 at a quarter of
// the height below and above the middle, times the volume.
TEST_F(WaveformObject, ASineIsDrawnAtItsPeriodAndPeakHeight) {
  auto object = addWaveform(200, 100);
  WaveImageInput& wave = waveOf(object);
  struct Case {
    int32_t resolution;
    double volume;
    int crossings;   // samples turning positive across the picture
    float period;    // in pixels
    int top, bottom;  // the extreme inked rows
  };
  // Resolution 0: a column per pixel, samples 0 to 199. 100: each sample two pixels wide. 4000: limited to the
  // frame's 1600 samples, 8 samples a pixel.
  for (const Case& c : {Case{0, 100, 3, 50, 25, 75}, Case{100, 100, 1, 0, 25, 75}, Case{4000, 100, 31, 6.25f, 25, 75},
                        Case{0, 50, 3, 50, 37, 63}}) {
    SCOPED_TRACE(testing::Message() << c.resolution << " " << c.volume);
    wave.horizontalResolution.value = c.resolution;
    wave.volume.setValueAt(c.volume, 0);
    auto image = draw(object, sine(50, 1.0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 200u);
    EXPECT_EQ(image->height, 100u);
    const std::vector<Column> cols = columns(*image);
    int top = 100, bottom = -1;
    for (const Column& col : cols) {
      ASSERT_GE(col.top, 0);  // the line is unbroken
      top = std::min(top, col.top);
      bottom = std::max(bottom, col.bottom);
    }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    const std::vector<int> found = crossings(cols, 50.0f);
    ASSERT_EQ(static_cast<int>(found.size()), c.crossings);
    if (c.crossings > 1)
      EXPECT_NEAR(static_cast<float>(found.back() - found.front()) / (c.crossings - 1), c.period, 0.1f);
    else
      EXPECT_EQ(found.front(), 100);  // sample 50, two pixels wide
  }
  // Silence lies on the middle level; positive samples below it.
  for (const Column& col : columns(*draw(object, sine(50, 0.0)))) {
    EXPECT_EQ(col.top, 50);
    EXPECT_EQ(col.bottom, 51);
  }
  wave.volume.setValueAt(100, 0);
  wave.horizontalResolution.value = 0;
  const std::vector<Column> cols = columns(*draw(object, sine(50, 1.0)));
  EXPECT_GT(cols[12].bottom, 70);  // sample 12: the crest
  EXPECT_LT(cols[37].top, 30);     // sample 37: the trough
}

// Cells and gaps: "横スペース" leaves each column's outer share empty.
TEST_F(WaveformObject, SpacingLeavesGapsBetweenColumns) {
  auto object = addWaveform(200, 100);
  WaveImageInput& wave = waveOf(object);
  wave.horizontalResolution.value = 20;  // 10 pixels a column
  wave.horizontalSpacing.value = 50;     // the middle half of each is drawn
  const std::vector<Column> cols = columns(*draw(object, sine(50, 0.0)));
  for (size_t x : {0, 1, 8, 9}) EXPECT_LT(cols[x].top, 0) << x;
  for (size_t x : {3, 4, 5, 6}) EXPECT_GE(cols[x].top, 0) << x;
}

// The spectrum: the tallest bar is the band of the sine's frequency, as high as its level says, and a higher
// frequency moves it right; mirrored, the bars grow from the middle both ways.
TEST_F(WaveformObject, TheSpectrumPeaksAtTheSinesBand) {
  auto object = addWaveform(128, 64);
  WaveImageInput& wave = waveOf(object);
  wave.spectrum.value = true;
  wave.horizontalResolution.value = 64;  // two pixels a band
  wave.volume.setValueAt(1000, 0);
  int previous = -1;
  for (double hertz : {1500.0, 3000.0, 6000.0}) {
    SCOPED_TRACE(hertz);
    auto buffer = sine(48000.0 / hertz, 0.01, 4096);
    const std::vector<float> bands = buffer->audioBuffer->getSpectrum(64);
    ASSERT_EQ(bands.size(), 64u);
    const int peak = static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
    const int expectedHeight = std::min(64, static_cast<int>(bands[static_cast<size_t>(peak)] * 10.0f / 8192.0f * 64));
    ASSERT_GT(expectedHeight, 5);
    const std::vector<Column> cols = columns(*draw(object, buffer));
    int tallest = 0;
    for (size_t x = 0; x < cols.size(); ++x)
      if (cols[x].top >= 0 && (cols[static_cast<size_t>(tallest)].top < 0 || cols[x].top < cols[static_cast<size_t>(tallest)].top))
        tallest = static_cast<int>(x);
    EXPECT_EQ(tallest / 2, peak);
    EXPECT_EQ(cols[static_cast<size_t>(tallest)].bottom, 63);
    EXPECT_NEAR(64 - cols[static_cast<size_t>(tallest)].top, expectedHeight, 1);
    EXPECT_GT(peak, previous);
    previous = peak;
  }
  wave.mirror.value = true;
  wave.verticalResolution.value = 16;  // levels of 2 pixels: the middle level covers the two middle rows
  auto mirrored = draw(object, sine(16, 0.01, 4096));
  const Pixels pixels = kvtest::readPixels(*mirrored);
  for (uint32_t x = 0; x < 128; ++x) {
    EXPECT_GT(pixels.at(x, 31)[3], 0.5f) << x;  // the middle level always shows
    for (uint32_t y = 0; y < 32; ++y) ASSERT_EQ(pixels.at(x, y)[3], pixels.at(x, 63 - y)[3]) << x << "," << y;
  }
}

// No sound, no picture: no buffer, a buffer without samples, or one whose mixing failed (logged).
TEST_F(WaveformObject, MissingSoundGivesNoPicture) {
  auto object = addWaveform(64, 36);
  EXPECT_FALSE(draw(object, nullptr));
  EXPECT_FALSE(draw(object, sine(50, 1.0, 0)));
  auto failed = std::make_shared<Render::RenderAudioWorker::RenderingBuffer>();
  failed->complete(std::make_exception_ptr(std::runtime_error("mixing failed")));
  EXPECT_FALSE(draw(object, failed));
  EXPECT_TRUE(log.contains("WARN", "Effect::WaveImageInput::inputVideo", "mixing failed"));
}

// Through the renderer: the picture waits for the scene's own sound of the frame, which the audio worker mixes.
TEST_F(WaveformObject, ShowsTheScenesOwnSound) {
  auto wave = addWaveform(160, 90);
  const kvtest::InkBox silent = kvtest::inkBox(renderFrame(3), 160, 90);
  EXPECT_LE(silent.bottom - silent.top, 1);
  add(kvtest::SineSource::kName, 0);
  const kvtest::InkBox loud = kvtest::inkBox(renderFrame(3), 160, 90);
  EXPECT_NEAR(loud.top, 22, 1);
  EXPECT_NEAR(loud.bottom, 68, 1);
}

// A preset writes its six values in one undoable step.
TEST_F(WaveformObject, PresetsSetTheLayoutItemsUndoably) {
  auto object = addWaveform(64, 36);
  WaveImageInput& wave = waveOf(object);
  const Effect::OptionList::WaveformPreset& type5 = Effect::OptionList::waveformPresets.at(4);
  {
    Edit::UpdateSection section = edit->beginUpdateSection();
    wave.applyPreset(type5, section, object->effects.front(), object);
    EXPECT_TRUE(section.notifyObject);
  }
  EXPECT_EQ(wave.horizontalResolution.value, 40);
  EXPECT_EQ(wave.verticalResolution.value, 40);
  EXPECT_EQ(wave.horizontalSpacing.value, 80);
  EXPECT_EQ(wave.verticalSpacing.value, 0);
  EXPECT_TRUE(wave.spectrum.value);
  EXPECT_TRUE(wave.mirror.value);
  edit->getUndoService().undo();
  EXPECT_EQ(wave.horizontalResolution.value, 0);
  EXPECT_EQ(wave.horizontalSpacing.value, 0);
  EXPECT_FALSE(wave.spectrum.value);
  EXPECT_FALSE(wave.mirror.value);
}

}  // namespace

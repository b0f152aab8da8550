#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "effects/basic/BasicInvert.h"
#include "effects/media/AudioLoad.h"
#include "effects/media/FrameLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MediaTimelineSupport.h"
#include "effects/media/MovieLoad.h"
#include "effects/media/SceneLoad.h"
#include "effects/output/BasicOutput.h"
#include "effects/output/SimpleOutput.h"
#include "effects/waveform/WaveImageInput.h"
#include "media/decode/ImageService.h"
#include "media/gpu/GpuImageCache.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"

namespace {

using kvtest::Rgba;

class MediaSources : public kvtest::MediaTimelineTest {
 protected:
  // A solid picture file of w x h.
  std::wstring picture(const std::string& name, const std::string& color, int w = 4, int h = 4) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=" + color + ":s=" + std::to_string(w) + "x" +
                                                      std::to_string(h),
                                "-frames:v", "1", path}));
    return System::utf8ToWide(path);
  }
};

// A movie placed on the timeline shows the tool's decode of the frame at each object frame, and past the media's
// end its last frame; its sound is the tool's decode at the frame's samples.
TEST_F(MediaSources, MovieFramesAndSoundAreTheFilesAtTheirTime) {
  const std::string path = dir.file("clip.mp4");
  // Every frame's luma 3 steps above the one before, over smooth ramps.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x36:r=30:d=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-vf",
                              "format=yuv420p,geq=lum='16+3*N+X':cb='110+Y':cr='100+X/2'", "-c:v", "libx264", "-qp",
                              "4", "-g", "10", "-bf", "2", "-c:a", "pcm_s16le", "-ac", "2", dir.file("clip.mov")}));
  ASSERT_TRUE(kvtest::ffmpeg({"-i", dir.file("clip.mov"), "-c:v", "copy", "-c:a", "aac", path}));
  auto object = place(*scene, Effect::MovieLoad::kName, 0, 0, 100);
  source<Effect::MovieLoad>(object).file.setFilePath(System::utf8ToWide(path));
  const std::vector<std::string> tool = kvtest::toolFrames(path, "rgba", 64, 36, 4);
  ASSERT_EQ(tool.size(), 60u);
  // Mean difference of the picture from a frame of the tool's (RGB), the colours' conversions apart.
  auto difference = [&](const kvtest::Pixels& pixels, size_t n) {
    double sum = 0;
    for (uint32_t y = 0; y < 36; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        for (int c = 0; c < 3; ++c)
          sum += std::fabs(pixels.at(x, y)[c] - static_cast<uint8_t>(tool[n][(y * 64 + x) * 4 + c]) / 255.0f);
      }
    }
    return sum / (64 * 36 * 3);
  };
  for (int frame : {0, 17, 5, 59, 80}) {
    const kvtest::Pixels pixels = renderFrame(frame);
    const size_t n = static_cast<size_t>(std::min(frame, 59));
    const double own = difference(pixels, n);
    EXPECT_LT(own, 0.03) << "frame " << frame;
    // Its own frame, not a neighbour.
    if (n > 0) {
      EXPECT_LT(own, difference(pixels, n - 1)) << "frame " << frame;
    }
    if (n < 59) {
      EXPECT_LT(own, difference(pixels, n + 1)) << "frame " << frame;
    }
    EXPECT_NEAR(pixels.at(10, 10)[3], 1.0f, 1e-3f);
  }
  const std::vector<float> samples = kvtest::toolSamples(path);
  ASSERT_GE(samples.size(), 2u * 96000);
  for (int frame : {0, 31}) {
    const auto sound = renderAudio(frame);
    ASSERT_EQ(sound[0].size(), 1600u);
    for (int i : {0, 800, 1599}) {
      EXPECT_NEAR(sound[0][i], samples[2 * (frame * 1600 + i)], 1e-3f) << frame << ":" << i;
      EXPECT_NEAR(sound[1][i], samples[2 * (frame * 1600 + i) + 1], 1e-3f) << frame << ":" << i;
    }
  }
  // Past the media's end there is no sound.
  const auto after = renderAudio(70);
  for (float v : after[0]) ASSERT_EQ(v, 0.0f);
}

// A sound file at its rate, twice as fast, and backwards.
TEST_F(MediaSources, SoundFilesPlayAtTheirSpeed) {
  std::vector<float> wave;
  for (int i = 0; i < 96000; ++i) {
    wave.push_back(static_cast<float>(i) / 100000.0f);
    wave.push_back(-static_cast<float>(i) / 100000.0f);
  }
  const std::string path = dir.file("ramp.wav");
  kvtest::writeFloatWav(path, 48000, 2, wave);
  auto object = place(*scene, Effect::AudioLoad::kName, 0, 0, 200);
  Effect::AudioLoad& sound = source<Effect::AudioLoad>(object);
  sound.file.setFilePath(System::utf8ToWide(path));
  auto value = [](int64_t i) { return static_cast<float>(i) / 100000.0f; };
  auto frame3 = renderAudio(3);
  ASSERT_EQ(frame3[0].size(), 1600u);
  for (int i : {0, 1599}) {
    EXPECT_EQ(frame3[0][i], value(4800 + i));
    EXPECT_EQ(frame3[1][i], -value(4800 + i));
  }
  sound.speed.setValueAt(200, 0);
  auto fast = renderAudio(3);
  for (int i : {0, 700}) EXPECT_NEAR(fast[0][i], (value(9600 + 2 * i) + value(9601 + 2 * i)) / 2, 1e-6f);
  // Backwards from the end of the sound (2 s): frame 3 hears 1.9 s down to 1.8667 s.
  sound.speed.setValueAt(-100, 0);
  sound.position.setMovement(registry->getNoMoveMovement());
  sound.position.setValueAt(0.0, 0);
  auto backwards = renderAudio(3);
  EXPECT_NEAR(backwards[0][0], value(96000 - 4800 + 1599), 1e-6f);
  EXPECT_NEAR(backwards[0][1599], value(96000 - 4800), 1e-6f);
}

// The waveform of a chosen sound file: the file's samples at the sound-file source's moment of the frame, read
// through the audio cache. The file is silent for its first second and a full-scale sine after it, so the drawn
// line is flat, or spans a quarter of the height above and below the middle; the play position moves the tone.
TEST_F(MediaSources, WaveformOfASoundFileFollowsItsTimeline) {
  std::vector<float> wave(2 * 96000, 0.0f);
  for (int i = 48000; i < 96000; ++i)
    wave[2 * i] = wave[2 * i + 1] = static_cast<float>(std::sin(2 * 3.14159265358979 * i / 50.0));
  const std::string path = dir.file("tone.wav");
  kvtest::writeFloatWav(path, 48000, 2, wave);
  auto object = place(*scene, Effect::WaveImageInput::kName, 0, 0, 100);
  Effect::WaveImageInput& waveform = source<Effect::WaveImageInput>(object);
  waveform.width.setValueAt(64, 0);
  waveform.height.setValueAt(36, 0);
  waveform.file.setFilePath(System::utf8ToWide(path));
  // The rows of the ink's top and bottom (-1 when nothing is drawn).
  auto extent = [&](int32_t frame) {
    const kvtest::Pixels pixels = renderFrame(frame);
    std::pair<int, int> rows{-1, -1};
    for (uint32_t y = 0; y < 36; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        if (pixels.at(x, y)[3] < 0.5f) continue;
        if (rows.first < 0) rows.first = static_cast<int>(y);
        rows.second = static_cast<int>(y);
      }
    }
    return rows;
  };
  const auto silent = extent(10);
  ASSERT_GE(silent.first, 0);  // a picture even of silence: the middle line
  EXPECT_LE(silent.second - silent.first, 1);
  const auto loud = extent(40);
  EXPECT_NEAR(loud.first, 9, 1);
  EXPECT_NEAR(loud.second, 27, 1);
  waveform.position.setMovement(registry->getNoMoveMovement());
  waveform.position.setValueAt(1.0, 0);
  const auto moved = extent(10);
  EXPECT_NEAR(moved.first, 9, 1);
  EXPECT_NEAR(moved.second, 27, 1);
}

// The file items of the media sources offer the input service's filters as they are when the dialog opens, also
// after the input plug-ins changed what they serve.
TEST_F(MediaSources, FileItemsOfferTheInputServicesFiltersOfTheMoment) {
  Plugin::InputService& input = *Plugin::InputService::instance();
  std::shared_ptr<Effect::EffectBase> movie = registry->createEffect(Effect::MovieLoad::kName);
  std::shared_ptr<Effect::EffectBase> sound = registry->createEffect(Effect::AudioLoad::kName);
  std::shared_ptr<Effect::EffectBase> image = registry->createEffect(Effect::ImageLoad::kName);
  std::shared_ptr<Effect::EffectBase> waveform = registry->createEffect(Effect::WaveImageInput::kName);
  const auto offered = [&] {
    return std::vector<std::wstring>{dynamic_cast<Effect::MovieLoad&>(*movie).file.getFileFilter(),
                                     dynamic_cast<Effect::AudioLoad&>(*sound).file.getFileFilter(),
                                     dynamic_cast<Effect::ImageLoad&>(*image).file.getFileFilter(),
                                     dynamic_cast<Effect::WaveImageInput&>(*waveform).file.getFileFilter()};
  };
  const auto filters = [&] {
    return std::vector<std::wstring>{input.getVideoFilter(), input.getAudioFilter(), input.getImageFilter(),
                                     input.getAudioFilter()};
  };
  EXPECT_EQ(offered(), filters());
  for (const auto& plugin : input.getPluginList()) {
    if (plugin->name == L"Media Foundation file reader") plugin->setExtList(L"mp4,mkv");
  }
  input.updateExtTypeList();
  EXPECT_EQ(offered(), filters());
  EXPECT_EQ(offered()[0], L"VideoFile (*.avi;*.kvt;*.mkv;*.mp4)");
}

// A numbered sequence: the frame (or the display number) picks the image; a missing number shows the nearest lower
// one, and numbers are absolute (the chosen file's number is the first).
TEST_F(MediaSources, ImageSequencesPickTheImageByNumber) {
  for (int n : {7, 8, 9, 11, 12}) {
    char name[32];
    std::snprintf(name, sizeof(name), "img%03d.png", n);
    char color[16];
    std::snprintf(color, sizeof(color), "0x%02X0000", n * 20);
    picture(name, color);
  }
  picture("img_other3.png", "white");
  auto object = place(*scene, Effect::ImageLoad::kName, 0, 0, 100);
  Effect::ImageLoad& image = source<Effect::ImageLoad>(object);
  image.file.setFilePath(System::utf8ToWide(dir.file("img007.png")));
  image.sequence.value = true;
  auto redAt = [&](int32_t frame) { return std::lround(renderFrame(frame).at(31, 17)[0] * 255 / 20); };
  for (int frame : {0, 5, 7}) EXPECT_EQ(redAt(frame), 7) << frame;
  EXPECT_EQ(redAt(9), 9);
  EXPECT_EQ(redAt(10), 9);  // 10 is missing
  EXPECT_EQ(redAt(12), 12);
  EXPECT_EQ(redAt(40), 12);
  // The display number, when set, chooses instead of the frame.
  image.displayNumber.setValueAt(11, 0);
  EXPECT_EQ(redAt(0), 11);
  // Without the sequence: the chosen file.
  image.sequence.value = false;
  EXPECT_EQ(redAt(40), 7);
}

// A scene object plays another scene at that scene's own frame rate: speed 200 on a 60 fps scene reaches the
// 30 fps scene's frame 30 at object frame 30. A scene that shows itself is refused and draws nothing.
TEST_F(MediaSources, SceneObjectsShowOtherScenesAtTheirRate) {
  std::shared_ptr<Edit::Scene> inner = edit->project.getScene(1);
  inner->name = L"inner";
  inner->videoWidth = 64;
  inner->videoHeight = 36;
  inner->videoRate = 30;
  inner->videoScale = 1;
  auto movie = place(*inner, Effect::MovieLoad::kName, 0, 0, 89);
  source<Effect::MovieLoad>(movie).file.setFilePath(
      madeUp("movie.kvt", "video=rgb32\nwidth=64\nheight=36\nframes=90\nrate=30\n"));
  scene->videoRate = 60;
  auto object = place(*scene, Effect::SceneLoad::kName, 0, 0, 200);
  Effect::SceneLoad& shown = source<Effect::SceneLoad>(object);
  shown.scene.value = 1;
  shown.speed.setValueAt(200, 0);
  auto blueAt = [&](int32_t frame) { return std::lround(renderFrame(frame).at(10, 10)[2] * 255); };
  EXPECT_EQ(blueAt(30), 30);
  EXPECT_EQ(blueAt(10), 10);
  EXPECT_EQ(blueAt(89 / 2), 44);
  EXPECT_EQ(shown.getDisplayName(), L"inner");

  // Scene 1 showing scene 1.
  auto self = place(*inner, Effect::SceneLoad::kName, 1, 0, 89);
  source<Effect::SceneLoad>(self).scene.value = 1;
  EXPECT_EQ(blueAt(20), 20);
  bool refused = false;
  for (const auto& record : log.records()) refused |= record.text.find("recursive scene.") != std::string::npos;
  EXPECT_TRUE(refused);
}

// A still picture is converted and uploaded once however many frames show it. A straight-alpha picture at half
// alpha over an opaque one looks the same in the 8-bit working format as in the 16-bit one (within a step of 8
// bits): 8-bit pictures are premultiplied on the way in also when the working format is 8-bit.
TEST_F(MediaSources, StillPicturesAreConvertedOnceAndLookTheSameInBothWorkingFormats) {
  const std::string half = dir.file("half.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=16x16", "-frames:v", "1", "-vf",
                              "format=rgba,geq=r=224:g=96:b=32:a=128", half}));
  auto below = place(*scene, Effect::ImageLoad::kName, 0, 0, 20);
  source<Effect::ImageLoad>(below).file.setFilePath(picture("blue.png", "0x2040C0", 64, 36));
  auto above = place(*scene, Effect::ImageLoad::kName, 1, 0, 20);
  source<Effect::ImageLoad>(above).file.setFilePath(System::utf8ToWide(half));
  // Premultiplied 8-bit BGRA of the frame's centre, whatever the working format.
  auto centre = [&](int32_t frame) {
    std::promise<std::array<int, 4>> done;
    render->videoWorker.requestRenderingFrame(Render::RenderTaskType::OneOff, frame,
                                              [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                auto image = buffer.createImageBuffer(87, false);
                                                const uint8_t* p = image->row(18) + 32 * 4;
                                                done.set_value({p[0], p[1], p[2], p[3]});
                                              });
    return wait(done.get_future());
  };
  const uint64_t conversions = direct3D->stillImages->conversions();
  std::array<int, 4> wide{};
  for (int frame = 0; frame < 10; ++frame) wide = centre(frame);
  EXPECT_EQ(direct3D->stillImages->conversions(), conversions + 2);  // the two pictures, once each
  // 128/255 x (224, 96, 32) over (32, 64, 192): blue 112, green 80, red 128.
  EXPECT_NEAR(wide[0], 112, 1);
  EXPECT_NEAR(wide[1], 80, 1);
  EXPECT_NEAR(wide[2], 128, 1);
  EXPECT_EQ(wide[3], 255);
  const int working = direct3D->pixelFormat;
  direct3D->pixelFormat = 28;
  const std::array<int, 4> narrow = centre(0);
  direct3D->pixelFormat = working;
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(narrow[c], wide[c], 1) << c;
}

// A still on its way to the screen (the input service's open, the image cache's read, the GPU's conversion) is
// decoded once however many frames show it. One whose header reads but whose pixels are damaged draws nothing,
// with an error line, and the frame shows what lies below it.
TEST_F(MediaSources, AStillIsDecodedOnceOnItsWayToTheScreenAndADamagedOneDrawsNothing) {
  const std::wstring blue = picture("blue.png", "0x2040C0", 64, 36);
  const uint64_t decoded = Media::ImageService::decodedPictures();
  auto below = place(*scene, Effect::ImageLoad::kName, 0, 0, 20);
  source<Effect::ImageLoad>(below).file.setFilePath(blue);
  for (int32_t frame = 0; frame < 4; ++frame) EXPECT_NEAR(renderFrame(frame).at(10, 10)[2] * 255, 0xC0, 2) << frame;
  EXPECT_EQ(Media::ImageService::decodedPictures(), decoded + 1);

  const std::string whole = dir.file("whole.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x36", "-frames:v", "1", whole}));
  const std::string png = kvtest::readFile(whole);
  const std::string cut = dir.file("cut.png");
  kvtest::writeFile(cut, png.substr(0, png.size() / 2));
  auto above = place(*scene, Effect::ImageLoad::kName, 1, 0, 20);
  source<Effect::ImageLoad>(above).file.setFilePath(System::utf8ToWide(cut));
  const kvtest::Pixels shown = renderFrame(5);
  EXPECT_NEAR(shown.at(10, 10)[2] * 255, 0xC0, 2);
  EXPECT_NEAR(shown.at(50, 30)[2] * 255, 0xC0, 2);
  bool failed = false;
  for (const auto& record : log.records()) {
    failed |= record.level == "ERROR" &&
              record.text.find("failed in Media::ImageService::loadFromFile()") != std::string::npos;
  }
  EXPECT_TRUE(failed);
}

// The previous-object source takes the final picture of the object drawn before it, after that object's filters.
TEST_F(MediaSources, PreviousObjectShowsTheFilteredPicture) {
  auto below = place(*scene, Effect::ImageLoad::kName, 0, 0, 10);
  source<Effect::ImageLoad>(below).file.setFilePath(picture("red.png", "red"));
  std::shared_ptr<Effect::EffectBase> invert = below->addEffect(L"反転", nullptr);
  ASSERT_TRUE(invert);
  dynamic_cast<Effect::BasicInvert&>(*invert).hue.value = true;
  auto above = place(*scene, L"直前オブジェクト", 1, 0, 10);
  // Drawn again 8 pixels to the right of the original.
  dynamic_cast<Effect::BasicOutput&>(*above->effects[1]).x.setValueAt(8, 0);
  const kvtest::Pixels pixels = renderFrame(0);
  const Rgba original = pixels.at(31, 17);
  const Rgba again = pixels.at(39, 17);
  EXPECT_LT(original[0], 0.5f);  // red with its hue inverted is no longer red
  EXPECT_NEAR(original[3], 1.0f, 1e-3f);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(again[c], original[c], 2e-3f) << c;
}

// The frame buffer copies the frame so far; clearing removes the lower layers unless the copy is drawn back; the
// alpha is kept or the copy drawn opaque.
TEST_F(MediaSources, FrameBufferCopiesAndClearsTheFrame) {
  auto red = place(*scene, Effect::ImageLoad::kName, 0, 0, 10);
  source<Effect::ImageLoad>(red).file.setFilePath(picture("half.png", "red", 32, 36));
  auto copy = place(*scene, Effect::FrameLoad::kName, 1, 0, 10);
  Effect::FrameLoad& frame = source<Effect::FrameLoad>(copy);
  auto& output = dynamic_cast<Effect::SimpleOutput&>(*copy->effects[1]);
  EXPECT_NEAR(renderFrame(0).at(32, 18)[0], 1.0f, 0.02f);
  EXPECT_NEAR(renderFrame(0).at(2, 2)[3], 0.0f, 1e-3f);
  // Not drawn back (fully transparent): cleared, the red half is gone.
  frame.clearFrame.value = true;
  output.transparency.setValueAt(100, 0);
  EXPECT_NEAR(renderFrame(0).at(32, 18)[3], 0.0f, 1e-3f);
  // Drawn back opaque: the transparent half becomes black.
  output.transparency.setValueAt(0, 0);
  frame.keepAlpha.value = false;
  const kvtest::Pixels opaque = renderFrame(0);
  EXPECT_NEAR(opaque.at(32, 18)[0], 1.0f, 0.02f);
  EXPECT_NEAR(opaque.at(2, 2)[3], 1.0f, 1e-3f);
  EXPECT_NEAR(opaque.at(2, 2)[0], 0.0f, 1e-3f);
}

}  // namespace

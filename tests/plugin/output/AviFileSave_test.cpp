#include <filesystem>

#include "plugin/output/AviFileSave.h"
#include "plugin/output/AviFileSaveFile.h"
#include "plugin/output/ExportTestSupport.h"
#include "plugin/output/AviStructure.h"
#include "plugin/output/RiffWriter.h"
#include "window/FooterBar.h"

namespace {

using namespace kvtest::output;

class AviExport : public ExportFixture {
 protected:
  // Exports the current scene with the AVI writer's settings into out.avi and returns its path.
  std::string exportAvi(const std::wstring& video = L"RGB24bit", const std::wstring& audio = L"PCM16bit",
                        int waitMs = 120000) {
    Plugin::AviFileSave& avi = plugin<Plugin::AviFileSave>();
    avi.videoType = video;
    avi.audioType = audio;
    const std::string path = dataFolder() + "/out.avi";
    EXPECT_TRUE(exportFile(avi.makeFile(System::utf8ToWide(path)), waitMs));
    return path;
  }
  static const Chunk& hdrl(const std::vector<Chunk>& file) { return *file.at(0).find("hdrl"); }
  static std::vector<const Chunk*> streams(const std::vector<Chunk>& file) { return hdrl(file).all("strl"); }
};

// The tool reads the exported file as written: every frame at the scene's rate and size, decoding to the picture
// the renderer gives; every sample of the sound in order, none lost or doubled between frames.
TEST_F(AviExport, TheToolReadsEveryFrameAndSampleAsRendered) {
  makeScene(8);
  const std::string path = exportAvi();
  ASSERT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed);
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));

  const std::string video = probe(path, "v:0", "nb_read_packets,r_frame_rate,width,height");
  EXPECT_NE(video.find("nb_read_packets=8"), std::string::npos) << video;
  EXPECT_NE(video.find("r_frame_rate=30/1"), std::string::npos) << video;
  EXPECT_NE(video.find("width=64\nheight=36"), std::string::npos) << video;

  const std::string pictures = decode(path, {"-map", "0:v", "-f", "rawvideo", "-pix_fmt", "rgb24"}, dataFolder());
  ASSERT_EQ(pictures.size(), size_t(8) * kWidth * kHeight * 3);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(pictures.substr(size_t(i) * kWidth * kHeight * 3, size_t(kWidth) * kHeight * 3), renderRgb(i))
        << "frame " << i;
  }

  const std::string sound = decode(path, {"-map", "0:a", "-f", "s16le"}, dataFolder());
  ASSERT_EQ(sound.size(), size_t(12800) * 4);  // 8 frames of 1600 samples, two channels
  const auto* samples = reinterpret_cast<const int16_t*>(sound.data());
  for (int k = 0; k < 12800; ++k) {
    ASSERT_EQ(samples[2 * k], rampSample(k)) << "sample " << k;
    ASSERT_EQ(samples[2 * k + 1], -rampSample(k)) << "sample " << k;
  }
  EXPECT_TRUE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file complete"));
  // No notification area here: the notice went to the footer.
  EXPECT_EQ(windows().footer()->leftText(), L"ファイル出力が完了しました");
}

// A one-frame scene: the headers count one frame and its samples, the legacy index has its two entries, the
// OpenDML places stay JUNK, and the first chunk of the data list starts on a 2048-byte boundary. The frame
// duration follows the rate.
TEST_F(AviExport, TheHeadersOfAOneFrameFileAreFilledInPlace) {
  makeScene(1);
  struct Case {
    int rate, scale;
    uint32_t microseconds, samples;
  };
  for (const Case& c : {Case{30, 1, 33333, 1600}, Case{30000, 1001, 33366, 1602}}) {
    scene().videoRate = c.rate;
    scene().videoScale = c.scale;
    const std::vector<Chunk> file = readChunks(exportAvi());
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].type, "AVI ");
    const Chunk& avih = *hdrl(file).find("avih");
    EXPECT_EQ(avih.at<uint32_t>(0), c.microseconds);
    EXPECT_EQ(avih.at<uint32_t>(12), 0x810u);  // flags
    EXPECT_EQ(avih.at<uint32_t>(16), 1u);      // total frames
    EXPECT_EQ(avih.at<uint32_t>(24), 2u);      // streams
    const auto strl = streams(file);
    ASSERT_EQ(strl.size(), 2u);
    EXPECT_EQ(strl[0]->find("strh")->at<uint32_t>(32), 1u);         // video length
    EXPECT_EQ(strl[1]->find("strh")->at<uint32_t>(32), c.samples);  // sound length
    EXPECT_EQ(strl[0]->find("JUNK")->size, 1624u);
    EXPECT_EQ(strl[1]->find("JUNK")->size, 1624u);
    EXPECT_EQ(hdrl(file).find("JUNK")->size, 260u);
    EXPECT_EQ(hdrl(file).find("odml"), nullptr);

    const Chunk& movi = *file[0].find("movi");
    ASSERT_EQ(movi.children.size(), 2u);
    EXPECT_EQ(movi.children[0].position % 2048, 0);
    EXPECT_EQ(movi.children[0].id, "00db");
    EXPECT_EQ(movi.children[0].size, uint32_t(kWidth * 3 * kHeight));
    EXPECT_EQ(movi.children[1].id, "01wb");
    EXPECT_EQ(movi.children[1].size, c.samples * 4);
    const Chunk& idx1 = *file[0].find("idx1");
    ASSERT_EQ(idx1.size, 32u);
    EXPECT_EQ(idx1.data.substr(0, 4), "00db");
    EXPECT_EQ(idx1.at<uint32_t>(4), 0x10u);
    // Offsets count from the "movi" word.
    EXPECT_EQ(idx1.at<uint32_t>(8), uint32_t(movi.children[0].position - (movi.position + 8)));
    EXPECT_EQ(idx1.data.substr(16, 4), "01wb");
  }
}

// The picture and sound types: the setting texts choose the bitmap and the sample format, 64-bit pictures are
// understood when written by hand, and an unknown text gives 24-bit pictures.
TEST_F(AviExport, TheSettingsChooseTheStoredFormats) {
  makeScene(2);
  struct Case {
    const wchar_t* video;
    const wchar_t* audio;
    uint16_t bits;
    const char* compression;  // empty: BI_RGB
    uint16_t formatTag, sampleBits;
  };
  const Case cases[] = {
      {L"RGB24bit", L"PCM16bit", 24, "", 1, 16},
      {L"RGBA32bit", L"PCM(float)32bit", 32, "", 3, 32},
      {L"YUY2", L"PCM16bit", 16, "YUY2", 1, 16},
      {L"RGBA64bit(HF64)", L"PCM16bit", 64, "HF64", 1, 16},
      {L"RGBA64bit(PA64)", L"?", 64, "PA64", 1, 16},
      {L"bogus", L"PCM16bit", 24, "", 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(System::wideToUtf8(c.video));
    const std::vector<Chunk> file = readChunks(exportAvi(c.video, c.audio));
    const auto strl = streams(file);
    const Chunk& bitmap = *strl[0]->find("strf");
    EXPECT_EQ(bitmap.at<uint16_t>(14), c.bits);
    const uint32_t compression = bitmap.at<uint32_t>(16);
    uint32_t expected = 0;
    if (*c.compression) std::memcpy(&expected, c.compression, 4);
    EXPECT_EQ(compression, expected);
    EXPECT_EQ(strl[0]->find("strh")->at<uint32_t>(4), compression);  // handler
    EXPECT_EQ(bitmap.at<uint32_t>(20), uint32_t((kWidth * c.bits / 8 + 3) / 4 * 4 * kHeight));
    const Chunk& wave = *strl[1]->find("strf");
    const uint32_t blockAlign = 2u * c.sampleBits / 8;
    EXPECT_EQ(wave.at<uint16_t>(0), c.formatTag);
    EXPECT_EQ(wave.at<uint16_t>(14), c.sampleBits);
    const Chunk& audioHeader = *strl[1]->find("strh");
    EXPECT_EQ(audioHeader.at<uint32_t>(4), c.formatTag);         // handler
    EXPECT_EQ(audioHeader.at<uint32_t>(20), blockAlign);         // scale
    EXPECT_EQ(audioHeader.at<uint32_t>(24), blockAlign * 48000);  // rate
    EXPECT_EQ(audioHeader.at<uint32_t>(44), blockAlign);         // sample size
  }
  // The tool decodes the float sound to the same ramp.
  const std::string path = exportAvi(L"RGBA32bit", L"PCM(float)32bit");
  const std::string sound = decode(path, {"-map", "0:a", "-f", "s16le"}, dataFolder());
  ASSERT_EQ(sound.size(), size_t(3200) * 4);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(sound.data())[2 * 3199], rampSample(3199));
}

// An odd-sized chunk is followed by a zero byte that its size does not count.
TEST(RiffWriter, AnOddChunkIsPaddedOutsideItsSize) {
  kvtest::TempDir dir;
  Plugin::RiffWriter riff;
  riff.open(System::utf8ToWide(dir.file("odd.riff")));
  const int64_t list = riff.beginList(Plugin::RiffWriter::fourCC("TEST"), Plugin::RiffWriter::fourCC("RIFF"));
  riff.writeChunk(Plugin::RiffWriter::fourCC("odd "), "abc", 3);
  riff.writeChunk(Plugin::RiffWriter::fourCC("next"), "de", 2);
  riff.endChunk(list);
  riff.close();
  const std::string bytes = kvtest::readFile(dir.file("odd.riff"));
  ASSERT_EQ(bytes.size(), 12u + 12u + 10u);
  EXPECT_EQ(bytes.substr(12, 11), std::string("odd \x03\0\0\0abc", 11));
  EXPECT_EQ(bytes[23], '\0');
  EXPECT_EQ(bytes.substr(24, 4), "next");
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x1a\0\0\0", 4));  // the list counts the pad byte
}

// A frame that renders no picture fails the export instead of being left out (which would shift every later
// frame against the sound): the export is reported as failed, nothing takes the chosen name, and what was
// written is finished and kept under the name with ".partial".
TEST_F(AviExport, AFrameWithoutAPictureFailsTheExportAndKeepsThePartialFile) {
  makeScene(6);
  failFrame(3);
  const std::string path = exportAvi();
  EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(std::filesystem::exists(path + ".partial"));
  EXPECT_NE(probe(path + ".partial", "v:0", "nb_read_packets").find("nb_read_packets=3"), std::string::npos);
  EXPECT_FALSE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file complete"));
  EXPECT_NE(windows().footer()->leftText(), L"ファイル出力が完了しました");
  bool reported = false;
  for (const auto& box : prompt.shown) {
    if (box.text.find(L"ファイル出力に失敗しました") == std::wstring::npos) continue;
    reported = true;
    EXPECT_NE(box.text.find(L"frame = 3"), std::wstring::npos) << System::wideToUtf8(box.text);
    EXPECT_NE(box.text.find(System::utf8ToWide(path) + L".partial"), std::wstring::npos);
  }
  EXPECT_TRUE(reported);
}

// An abort ends the file before the next frame; what was written is a whole file under the chosen name.
TEST_F(AviExport, AnAbortEndsTheFileEarlyButWhole) {
  makeScene(8);
  ColorSource::onInput = [this](Render::VideoRenderContext& context) {
    if (context.frame == 2 && exporting) exporting->abort = 1;
  };
  const std::string path = exportAvi();
  EXPECT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Cancelled);
  EXPECT_TRUE(log.contains("INFO", "Plugin::OutputService::outputFileEnd", "export file cancel"));
  const std::string frames = probe(path, "v:0", "nb_read_packets");
  EXPECT_NE(frames.find("nb_read_packets=3"), std::string::npos) << frames;
  EXPECT_NE(windows().footer()->leftText(), L"ファイル出力が完了しました");
}

// Past one RIFF list's limit the file turns into the OpenDML form: "AVIX" lists follow, the super indexes and
// the "odml" header replace their JUNK places, the main header counts the first list's frames and the "dmlh"
// header all of them; the tool reads every frame and seeks to the last one through the indexes. The limit is
// lowered so that small frames fill several lists, as 2 GB of large frames would.
TEST_F(AviExport, AFilePastTheRiffLimitTurnsIntoOpenDmlAndStaysReadable) {
  struct LimitScope {
    explicit LimitScope(int64_t bytes) { Plugin::AviFileSaveFile::riffSizeLimit = bytes; }
    ~LimitScope() { Plugin::AviFileSaveFile::riffSizeLimit = Plugin::AviFileSaveFile::kRiffSizeLimit; }
  } limit(300000);
  // 160 x 90 24-bit frames are 43200 bytes: a list is full after 7 frames with their sound.
  scene().videoWidth = 160;
  scene().videoHeight = 90;
  constexpr int kFrames = 20;
  for (int i = kFrames - 2; i < kFrames; ++i) {
    auto square = scene().createObjectByName(names::kColor, 0, i, i);
    dynamic_cast<ColorSource*>(square->effects.front().get())->color = frameColor(i);
  }
  scene().relayout();
  const std::string path = exportAvi(L"RGB24bit", L"PCM16bit");
  ASSERT_EQ(output().lastOutcome(), Plugin::OutputService::Outcome::Completed);

  const std::vector<Chunk> file = readChunks(path);
  ASSERT_GE(file.size(), 3u);
  for (size_t i = 1; i < file.size(); ++i) EXPECT_EQ(file[i].type, "AVIX") << i;
  const uint32_t firstFrames = static_cast<uint32_t>(file[0].find("movi")->all("00db").size());
  EXPECT_LT(firstFrames, uint32_t(kFrames));
  EXPECT_EQ(hdrl(file).find("avih")->at<uint32_t>(16), firstFrames);
  const Chunk* odml = hdrl(file).find("odml");
  ASSERT_NE(odml, nullptr);
  EXPECT_EQ(odml->find("dmlh")->at<uint32_t>(0), uint32_t(kFrames));
  const auto strl = streams(file);
  const Chunk* videoIndex = strl[0]->find("indx");
  ASSERT_NE(videoIndex, nullptr);
  EXPECT_EQ(videoIndex->at<uint32_t>(4), uint32_t(file.size()));  // entries in use: one per RIFF list
  EXPECT_EQ(videoIndex->at<uint64_t>(24 + 16), uint64_t(file[1].find("movi")->find("ix00")->position));
  EXPECT_EQ(strl[0]->find("strh")->at<uint32_t>(32), uint32_t(kFrames));
  EXPECT_EQ(file[1].find("movi")->children.at(0).position % 2048, 0);

  EXPECT_NE(probe(path, "v:0", "nb_read_packets").find("nb_read_packets=20"), std::string::npos);
  // Seeking through the index lands on frame 19 (18 at 0.6 s has another colour).
  const std::string lastFrame = decode(path, {"-map", "0:v", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24"},
                                       dataFolder(), {"-ss", "0.63"});
  std::filesystem::remove(path);
  ASSERT_EQ(lastFrame.size(), size_t(160) * 90 * 3);
  const std::string expected = renderRgb(kFrames - 1);
  EXPECT_TRUE(lastFrame == expected);
}

}  // namespace

/*
 * Tests how the project file is written and read back. It checks a byte-exact round trip of
 * scenes, objects, groups and layers, the checks and defaults for scene keys, and that bad objects
 * are skipped while the user gets a single message. It also checks that unreadable or non-project
 * files fail the load and that a failed save keeps the previous file. Further tests cover group
 * numbering, rebasing of item paths after a move, frame-rate presets and the ordering of the scene
 * list. Each load goes through the fixture, which clears the project, loads the file and makes the
 * file's display scene current. Messages for the user collect in a queue loop and are compared
 * with drain().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "EditTestSupport.h"
#include "ModelSnapshot.h"
#include "QueueLoop.h"
#include "edit/EditHooks.h"
#include "edit/FrameRate.h"
#include "edit/Group.h"
#include "edit/Project.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using kvtest::EditTest;
using ::testing::HasSubstr;
namespace names = kvtest::names;

// The single message a load reports when one or more objects could not be read; the tests expect
// it at most once per load.
const std::wstring kPartly = L"一部のオブジェクトの読み込みに失敗しました";

class ProjectFileTest : public EditTest {
 public:
  // Reads a file into a fresh project of the edit service, as the open flow does.
  std::string load(const std::string& file) {
    // The project is cleared first so that objects and scenes from an earlier load in the same
    // test cannot mix with this file's.
    Edit::Project& project = edit().project;
    project.clear();
    try {
      project.load(System::utf8ToWide(file));
    } catch (const std::exception& e) {
      // A failed load returns the exception text and skips setCurrentScene; an empty string means
      // success.
      return e.what();
    }
    edit().setCurrentScene(project.displayScene);
    return {};
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string file = dir.file(name);
    kvtest::writeFile(file, text);
    return file;
  }

  // Collects the messages shown to the user during a load, which the tests read with drain().
  kvtest::QueueLoop loop;
  kvtest::TempDir dir;
};

// A scene section, a row-0 object of one image effect and an end frame.
std::string objectSection(int n, const std::string& keys) {
  // Builds object section "[n]" on row 0 with the given keys, then its first effect section
  // "[n.0]" naming the blur effect. The keys must end in CRLF.
  return "[" + std::to_string(n) + "]\r\nlayer=0\r\n" + keys + "[" + std::to_string(n) + ".0]\r\neffect.name=" +
         System::wideToUtf8(names::kBlur) + "\r\n";
}
// A minimal scene 0 header at 640x480 and 30/1 frames per second.
const std::string kScene0 = "[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n";

TEST_F(ProjectFileTest, ASavedProjectReopensIdentical) {
  // Scene 0: objects on rows 0 and 2 with sections, flags, values and a group shared with scene 1; named,
  // locked and hidden layers (row 5 lies above the highest object row and is not kept).
  auto image = add(names::kImage, 0, 10, 109);
  auto movie = add(names::kMovie, 2, 0, 99);
  auto camera = add(names::kCamera, 1, 0, 300);
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    // The points are offsets from the object's start, so with start 10 they are written as
    // frame=10,40,70,109, as checked below.
    image->sectionOffsets = {30, 60};
    Effect::EffectItemNumber& x = kvtest::number(*image->effects[0], L"X");
    x.fromString("1.5,2.5,-3.5,4.5,直線移動,1");
    static_cast<kvtest::Image&>(*image->effects[0]).file.path = L"/media/clip.png";
    image->addEffect(names::kBlur, nullptr)->disable = true;
    image->effects[1]->lock = true;
    image->clipping = 1;
    movie->camera = 0;
    camera->effects[0]->getLayerRange().value = 2;
    scene().markRow(1, false, false, true);
    auto group = Edit::Group::create();
    image->joinGroup(group);
    movie->joinGroup(group);
    scene().getSceneLayer(1).layer->name = L"背景 layer";
    scene().getSceneLayer(2).layer->lock = 1;
    scene().getSceneLayer(0).layer->hide = 1;
    // Row 5 lies above every object row of scene 0, so the file does not keep it or its name.
    scene().extendLayer(5);
    scene().getSceneLayer(5).layer->name = L"lost";
    scene().focusObject = movie;
    scene().cursorFrame = 42;
    scene().displayFrame = 7;
    scene().displayLayer = 1;
    scene().zoom.set(750);
    scene().cameraView.eyeX = 12.5f;
    scene().name = L"ルート";
    edit().project.path = L"/projects/show.kvp2";
  }
  auto other = edit().project.getScene(3);
  auto text = other->createObjectByName(names::kText, 4, 5, 6);
  static_cast<kvtest::TextSource&>(*text->effects[0]).text.text = L"line one\nline \\ two";
  text->joinGroup(image->group);
  other->relayout();
  other->videoRate = 30000;
  other->videoScale = 1001;
  other->audioRate = 44100;
  // Display order decides the file order: scene 3 is written as [scene.0] and scene 0 as
  // [scene.1].
  edit().project.setDisplayOrder(*other, 0);  // listed first
  edit().project.setDisplayOrder(*edit().project.getScene(0), 1);

  const std::string first = dir.file("first.kvp2");
  const std::string second = dir.file("second.kvp2");
  edit().project.save(System::utf8ToWide(first));
  // The name is cleared before the snapshot because the reload cannot bring it back.
  scene().getSceneLayer(5).layer->name.clear();  // not kept: no object lies on or below row 5
  const std::string root = kvtest::snapshot(scene(), false);
  const std::string three = kvtest::snapshot(*other, false);
  const std::string saved = kvtest::readFile(first);
  EXPECT_THAT(saved, HasSubstr("[scene.0]\r\nscene=3\r\n"));
  EXPECT_THAT(saved, HasSubstr("[scene.1]\r\nscene=0\r\nname=ルート\r\n"));
  EXPECT_THAT(saved, HasSubstr("display.camera=12.500000,0.000000,-1024.000000,0.000000,0.000000,0.000000\r\n"));
  EXPECT_THAT(saved, ::testing::Not(HasSubstr("lost")));
  EXPECT_THAT(saved, HasSubstr("frame=10,40,70,109\r\n"));
  // The one group spans both scenes, so it is written as group 1 and no group 2 appears.
  EXPECT_THAT(saved, HasSubstr("group=1\r\n"));
  EXPECT_THAT(saved, ::testing::Not(HasSubstr("group=2")));

  ASSERT_EQ(load(first), "");
  EXPECT_TRUE(loop.drain().empty());
  Edit::Project& project = edit().project;
  // The path comes from what the file stores, not from the location it was read from.
  EXPECT_EQ(project.path, L"/projects/show.kvp2");
  EXPECT_EQ(project.displayScene, 0);
  ASSERT_EQ(project.scenes.size(), 2u);
  const auto& loaded = *project.findScene(0);
  const auto& loadedThree = *project.findScene(3);
  EXPECT_EQ(loaded.name, L"ルート");
  EXPECT_EQ(loaded.cursorFrame, 42);
  EXPECT_EQ(loaded.displayFrame, 7);
  EXPECT_EQ(loaded.displayLayer, 1);
  EXPECT_EQ(loaded.zoom.value, 750);
  EXPECT_EQ(loaded.cameraView.eyeX, 12.5f);
  EXPECT_EQ(loaded.displayOrder, 1);
  EXPECT_EQ(loadedThree.videoRate, 30000);
  EXPECT_EQ(loadedThree.videoScale, 1001);
  EXPECT_EQ(loadedThree.audioRate, 44100);
  // Scene 3 was never named, so it gets the default "Scene3".
  EXPECT_EQ(loadedThree.name, L"Scene3");
  ASSERT_TRUE(loaded.focusObject);
  EXPECT_EQ(loaded.focusObject->layer, 2);
  // One group across both scenes.
  auto loadedImage = loaded.getSceneLayer(0).objects.front();
  auto loadedText = loadedThree.getSceneLayer(4).objects.front();
  EXPECT_EQ(loadedImage->group, loadedText->group);
  // The image, the movie and scene 3's text share the same group.
  EXPECT_EQ(loadedImage->group->members.size(), 3u);
  // The newline and the backslash survive writing and reading.
  EXPECT_EQ(static_cast<kvtest::TextSource&>(*loadedText->effects[0]).text.text, L"line one\nline \\ two");
  // Saved again, the file is the same byte for byte; the models describe alike (identities aside).
  project.save(System::utf8ToWide(second));
  // Saving the reloaded project again gives identical bytes.
  EXPECT_EQ(kvtest::readFile(second), saved);
  EXPECT_EQ(kvtest::snapshot(loaded, false), root);
  EXPECT_EQ(kvtest::snapshot(loadedThree, false), three);
}

TEST_F(ProjectFileTest, SceneKeysAreCheckedAndDefaulted) {
  const std::string file =
      write("keys.kvp2", "[project]\r\ndisplay.scene=2\r\n[scene.0]\r\nscene=2\r\nvideo.width=640\r\nvideo.height=480\r\n"
                         "video.rate=0\r\nvideo.scale=1\r\ndisplay.zoom=123\r\ndisplay.camera=1,2,3,4,5\r\n"
                         "[scene.1]\r\nscene=4\r\nname=\r\nvideo.width=1\r\nvideo.height=1\r\nvideo.rate=1\r\n"
                         "video.scale=1\r\ndisplay.zoom=750\r\n");
  ASSERT_EQ(load(file), "");
  const auto& two = *edit().project.findScene(2);
  EXPECT_EQ(two.videoWidth, 640);
  EXPECT_EQ(two.videoRate, 30);  // 0 cannot be a frame rate: the scene keeps its own
  EXPECT_EQ(two.audioRate, 48000);
  // A zoom of 123 is not taken and the scene keeps 10000, while scene 4's 750 is taken.
  EXPECT_EQ(two.zoom.value, 10000);
  EXPECT_EQ(two.cameraView.toString(), "");  // five numbers change nothing
  EXPECT_EQ(two.displayOrder, 2);
  const auto& four = *edit().project.findScene(4);
  EXPECT_EQ(four.zoom.value, 750);
  EXPECT_EQ(four.name, L"Scene4");
  EXPECT_EQ(edit().currentScene->id, 2);
  // A name of NUL bytes only is an empty name: the default, which a save and a reload keep.
  const std::string nul = write("nul.kvp2", kScene0 + std::string("name=\0\0\r\n", 9));
  ASSERT_EQ(load(nul), "");
  EXPECT_EQ(edit().project.findScene(0)->name, L"Root");
  edit().project.save(System::utf8ToWide(nul));
  ASSERT_EQ(load(nul), "");
  EXPECT_EQ(edit().project.findScene(0)->name, L"Root");
  // A scene section without its id fails the whole load.
  EXPECT_THAT(load(write("noid.kvp2", "[scene.0]\r\nvideo.width=1\r\n")), HasSubstr("ini file parameter undefined."));
  EXPECT_THAT(load(write("nowidth.kvp2", "[scene.0]\r\nscene=0\r\nvideo.width=\r\n")),
              HasSubstr("ini file parameter invalid format(int) or undefined."));
}

TEST_F(ProjectFileTest, BadObjectsAreSkippedAndTheUserToldOnce) {
  // One section point more than an object may have.
  std::string tooManyPoints = "frame=0";
  for (int32_t point = 1; point <= Edit::Object::kMaxSectionOffsets + 1; ++point) {
    tooManyPoints += "," + std::to_string(point);
  }
  tooManyPoints += ",20000\r\n";
  struct Case {
    std::string keys;
    bool loads;
    std::vector<int32_t> offsets;
  } cases[] = {
      {"frame=5\r\n", false, {}},
      {"frame=10,5\r\n", false, {}},
      {"frame=0,50,20,100\r\n", true, {20, 50}},
      {"frame=0,100,100\r\n", false, {}},
      {"frame=0,0,100\r\n", false, {}},
      {"frame=0,x,100\r\n", false, {}},
      {"frame=0,100\r\ngroup=abc\r\n", false, {}},
      {"frame=-2147483648,2147483647\r\n", false, {}},  // frames start at 0
      {tooManyPoints, false, {}},
  };
  for (const Case& c : cases) {
    // Objects 0 and 2 load every time at 200..300 and 400..500. Only the case object varies.
    const std::string text = kScene0 + objectSection(0, "frame=200,300\r\n") + objectSection(1, c.keys) +
                             objectSection(2, "frame=400,500\r\n");
    ASSERT_EQ(load(write("case.kvp2", text)), "") << c.keys;
    const auto& row = scene().getSceneLayer(0).objects;
    ASSERT_EQ(row.size(), c.loads ? 3u : 2u) << c.keys;
    if (c.loads) {
      // When the case object loads it is row[0], because its start, 0, comes before 200.
      EXPECT_EQ(row[0]->sectionOffsets, c.offsets);
    }
    // However many objects fail, the user is told once, and not at all when every object loads.
    EXPECT_EQ(loop.drain(), c.loads ? std::vector<std::wstring>{} : std::vector<std::wstring>{kPartly}) << c.keys;
  }
}

TEST_F(ProjectFileTest, ObjectsNeedKnownEffectsAndRowsThatCanExist) {
  // Objects 0 and 6 are valid. Objects 1 to 5 have no effect section, an unknown effect, a huge
  // layer, a negative layer or an empty effect name. The layer section for 999999999 is also
  // ignored.
  const std::string text =
      kScene0 + objectSection(0, "frame=0,10\r\n") + "[1]\r\nlayer=1\r\nframe=0,10\r\n" +  // no effect section
      "[2]\r\nlayer=2\r\nframe=0,10\r\n[2.0]\r\neffect.name=無い効果\r\n" +
      "[3]\r\nlayer=2000000000\r\nframe=0,10\r\n[3.0]\r\neffect.name=" + System::wideToUtf8(names::kBlur) +
      "\r\n" + "[4]\r\nlayer=-1\r\nframe=0,10\r\n[4.0]\r\neffect.name=" + System::wideToUtf8(names::kBlur) +
      "\r\n" + "[5]\r\nlayer=3\r\nframe=0,10\r\n[5.0]\r\neffect.name=\r\n" + objectSection(6, "frame=20,30\r\n") +
      "[layer.0]\r\nlayer=999999999\r\nname=far\r\n[layer.1]\r\nlayer=1\r\nname=near\r\n";
  ASSERT_EQ(load(write("effects.kvp2", text)), "");
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{kPartly});
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 2u);
  // Rows exist up to the rejected object's layer 3, but no rows are made for the out-of-range
  // numbers.
  EXPECT_EQ(scene().getLayerCount(), 4);  // rows up to the failed objects' layer 3; none for the bad numbers
  EXPECT_EQ(scene().getSceneLayer(1).layer->name, L"near");
  EXPECT_EQ(scene().lastLayer, 0);
}

// The numbering stops at the missing [2], so [3] is never read, and no message is shown.
TEST_F(ProjectFileTest, ReadingStopsAtTheFirstMissingObjectSection) {
  const std::string text = kScene0 + objectSection(0, "frame=0,10\r\n") + objectSection(1, "frame=20,30\r\n") +
                           objectSection(3, "frame=40,50\r\n");
  ASSERT_EQ(load(write("gap.kvp2", text)), "");
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 2u);
  EXPECT_TRUE(loop.drain().empty());
}

TEST_F(ProjectFileTest, ATruncatedFileKeepsEverythingBeforeTheCut) {
  for (int i = 0; i < 4; ++i) add(names::kImage, i, i * 10, i * 10 + 5);
  const std::string whole = dir.file("whole.kvp2");
  edit().project.save(System::utf8ToWide(whole));
  const std::string text = kvtest::readFile(whole);
  // "[3.0]" plus CRLF is 7 bytes, so +8 keeps one byte of that section's first key line.
  const size_t cut = text.find("[3.0]") + 8;  // inside the last object's first effect section
  ASSERT_EQ(load(write("cut.kvp2", text.substr(0, cut))), "");
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{kPartly});
  // Objects 0 to 2 load whole; the cut object is dropped and reported once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scene().getSceneLayer(i).objects.size(), 1u) << i;
  EXPECT_TRUE(scene().getSceneLayer(3).objects.empty());
}

TEST_F(ProjectFileTest, AFileThatCannotBeReadFailsTheLoad) {
  EXPECT_THAT(load(dir.file("missing.kvp2")), HasSubstr("failed to open file."));
  EXPECT_THAT(load(dir.path()), HasSubstr("failed to open file."));  // a folder
  // A device named as a project, which a reader would read for ever.
  std::filesystem::create_symlink("/dev/zero", dir.file("endless.kvp2"));
  EXPECT_THAT(load(dir.file("endless.kvp2")), HasSubstr("failed to open file."));
}

TEST_F(ProjectFileTest, AFileHoldingNoProjectSectionIsNoProject) {
  // Nothing at all, random bytes, keys without a section, another kind of the program's ini files.
  const struct {
    const char* name;
    std::string text;
  } refused[] = {{"empty.kvp2", ""},
                 {"noise.kvp2", kvtest::randomBytes(4096)},
                 {"keys.kvp2", "file=x\r\ndisplay.scene=0\r\n"},
                 {"alias.kvp2", "[Object]\r\ncamera=0\r\n[Object.0]\r\neffect.name=" +
                                    System::wideToUtf8(names::kBlur) + "\r\n"}};
  // Each of these has no project section and is refused with the same message.
  for (const auto& file : refused) {
    EXPECT_THAT(load(write(file.name, file.text)), HasSubstr("no project section.")) << file.name;
  }
  // What the program writes opens, an empty project too; any one section of the project file's forms makes one.
  const std::string saved = dir.file("saved-empty.kvp2");
  edit().project.save(System::utf8ToWide(saved));
  // A saved empty project, a bare [project], a lone later scene section and object sections alone
  // each load without error.
  for (const std::string& file : {saved, write("project.kvp2", "[project]\r\n"),
                                  write("later-scene.kvp2", "[scene.1]\r\nscene=1\r\n"),
                                  write("objects.kvp2", objectSection(0, "frame=0,10\r\n"))}) {
    EXPECT_EQ(load(file), "") << file;
  }
  // The last load, objects.kvp2, leaves one object on row 0.
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 1u);
}

TEST_F(ProjectFileTest, AFailedSaveLeavesThePreviousFileWhole) {
  add(names::kImage, 0, 0, 10);
  const std::string file = dir.file("keep.kvp2");
  edit().project.save(System::utf8ToWide(file));
  const std::string before = kvtest::readFile(file);
  add(names::kFragile, 1, 0, 10);
  // The fragile effect makes the save throw partway through writing.
  kvtest::Fragile::failing = true;
  EXPECT_THROW(edit().project.save(System::utf8ToWide(file)), std::runtime_error);
  kvtest::Fragile::failing = false;
  EXPECT_EQ(kvtest::readFile(file), before);
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "keep.kvp2");
  // Besides the file keeping its earlier bytes, the folder holds exactly one entry, keep.kvp2, so
  // a failed save leaves no extra file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ProjectFileTest, GroupNumbersFollowTheWriteOrder) {
  auto a = add(names::kImage, 0, 0, 10);
  auto b = add(names::kImage, 1, 0, 10);
  auto c = add(names::kImage, 2, 0, 10);
  // Groups are created as late then early, but numbers follow write order: early (a, b) is met
  // first, so it gets group=1 before section [1], and late (c) gets group=2 after [2].
  auto late = Edit::Group::create();
  auto early = Edit::Group::create();
  c->joinGroup(late);
  a->joinGroup(early);
  b->joinGroup(early);
  const std::string file = dir.file("groups.kvp2");
  edit().project.save(System::utf8ToWide(file));
  const std::string text = kvtest::readFile(file);
  EXPECT_LT(text.find("group=1"), text.find("[1]"));
  EXPECT_GT(text.find("group=2"), text.find("[2]"));
}

TEST_F(ProjectFileTest, MovedProjectsRebaseMissingItemFiles) {
  kvtest::TempDir moved;
  kvtest::writeFile(moved.file("stays.png"), "x");
  const std::wstring oldFolder = L"/old/place/";
  const std::wstring newFolder = moved.wpath() + L"/";
  struct Item {
    std::wstring path;
    std::wstring expected;
  } items[] = {
      {oldFolder + L"sub/a.png", newFolder + L"sub/a.png"},
      {L"/OLD/Place/b.png", L"/OLD/Place/b.png"},  // qualifies (case ignored) but the exact text is not there
      {L"/elsewhere/c.png", L"/elsewhere/c.png"},
      {moved.wpath() + L"/stays.png", moved.wpath() + L"/stays.png"},
  };
  // The same setup is tried with the question declined and accepted. Only acceptance changes
  // paths, and the question is asked exactly once either way.
  for (bool answer : {false, true}) {
    edit().project.clear();
    edit().setCurrentScene(0);
    edit().project.path = oldFolder + L"show.kvp2";
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (size_t i = 0; i < std::size(items); ++i) {
      objects.push_back(add(names::kImage, static_cast<int32_t>(i), 0, 10));
      static_cast<kvtest::Image&>(*objects.back()->effects[0]).file.path = items[i].path;
    }
    int asked = 0;
    Edit::EditHooks::get().askOkCancel = [&](const std::wstring&) {
      ++asked;
      return answer;
    };
    edit().project.updateEffectItemFilePath(moved.wpath() + L"/show.kvp2");
    // The hooks are reset so the stub does not leak into later steps or tests.
    Edit::EditHooks::get() = {};
    EXPECT_EQ(asked, 1);
    for (size_t i = 0; i < std::size(items); ++i) {
      const std::wstring& path = static_cast<kvtest::Image&>(*objects[i]->effects[0]).file.path;
      EXPECT_EQ(path, answer ? items[i].expected : items[i].path) << i;
    }
  }
  // A stored path without a folder names no old place: nothing is asked and no path changes.
  edit().project.path = L"show.kvp2";
  int asked = 0;
  Edit::EditHooks::get().askOkCancel = [&](const std::wstring&) { return ++asked != 0; };
  edit().project.updateEffectItemFilePath(moved.wpath() + L"/show.kvp2");
  Edit::EditHooks::get() = {};
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(static_cast<kvtest::Image&>(*scene().getSceneLayer(2).objects.front()->effects[0]).file.path,
            L"/elsewhere/c.png");
}

TEST_F(ProjectFileTest, SceneInfoAndFrameRatePresets) {
  add(names::kImage, 0, 0, 299);
  scene().audioRate = 44100;
  // An object up to frame 299 at 30/1 shows 00:00:09, and an audio rate of 44100 shows as 44.1khz.
  EXPECT_EQ(scene().getInfoText(), L"Root\nTotalTime: 00:00:09\nVideo: 1920 x 1080 / 30fps\nAudio: 44.1khz\n");
  scene().videoRate = 30000;
  scene().videoScale = 1001;
  EXPECT_THAT(System::wideToUtf8(scene().getInfoText()), HasSubstr("/ 29.97fps"));
  // The presets of the shipped system configuration, and the arithmetic without one.
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(30000, 1001), 29.97);
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(60, 1), 60.0);
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(7, 2), 3.5);
  const auto ratio = [](double fps) {
    auto r = Edit::FrameRate::fromFps(fps);
    return std::make_pair(r.rate, r.scale);
  };
  // A known rate maps to its preset ratio (29.97 to 30000/1001). Without a preset, the fraction
  // digits set the scale: 0.5 gives 5/10 and 12.345 gives 12345/1000.
  EXPECT_EQ(ratio(29.97), std::make_pair(30000, 1001));
  EXPECT_EQ(ratio(30.0), std::make_pair(30, 1));
  EXPECT_EQ(ratio(0.5), std::make_pair(5, 10));
  EXPECT_EQ(ratio(12.345), std::make_pair(12345, 1000));
}

TEST_F(ProjectFileTest, ProjectSceneListAndDeletion) {
  Edit::Project& project = edit().project;
  project.getScene(1);
  project.setDisplayOrder(*project.getScene(3), -1);
  // Ids 0, 1 and 3 are in use, so 2 is the first free one. Scene 3, with display order -1, is
  // listed first.
  EXPECT_EQ(project.getFreeSceneId(), 2);
  EXPECT_EQ(project.getSceneList().front()->id, 3);
  auto three = project.findScene(3);
  auto object = three->createObject(0, 0, 10);
  // Scene 0 survives deleteScene, and so does the display scene, scene 1, below.
  project.deleteScene(0);
  project.deleteScene(3);
  EXPECT_EQ(project.findScene(3), nullptr);
  EXPECT_EQ(object->layer, -1);  // objects of a dropped scene no longer count as placed
  EXPECT_NE(project.findScene(0), nullptr);
  project.displayScene = 1;
  project.deleteScene(1);
  EXPECT_NE(project.findScene(1), nullptr);
  // The largest display order a file can give still leaves room for the next scene.
  project.setDisplayOrder(*project.findScene(1), INT32_MAX);
  // A new scene placed after INT32_MAX still gets INT32_MAX rather than wrapping.
  EXPECT_EQ(project.getScene(5)->displayOrder, INT32_MAX);
}

TEST_F(ProjectFileTest, ScenesOfEqualDisplayOrderListByIdAcrossSaveAndReload) {
  Edit::Project& project = edit().project;
  project.clear();
  for (int32_t id : {0, 9, 4, 7, 1, 12, 3, 30, 17, 21, 2, 5, 40, 33, 8, 6, 11}) {
    project.setDisplayOrder(*project.getScene(id), 5);
  }
  project.setDisplayOrder(*project.getScene(13), 4);
  const auto ids = [&] {
    std::vector<int32_t> list;
    for (const auto& scene : project.getSceneList()) list.push_back(scene->id);
    return list;
  };
  // Scene 13 has order 4 and comes first. The rest share order 5 and are listed by ascending id.
  const std::vector<int32_t> expected{13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 17, 21, 30, 33, 40};
  EXPECT_EQ(ids(), expected);
  const std::string file = dir.file("ties.kvp2");
  project.save(System::utf8ToWide(file));
  ASSERT_EQ(load(file), "");
  EXPECT_EQ(ids(), expected);
  // The next scene is listed after every scene the file named.
  EXPECT_EQ(project.getScene(50)->displayOrder, 6);
  EXPECT_EQ(project.getSceneList().back()->id, 50);
}

}  // namespace

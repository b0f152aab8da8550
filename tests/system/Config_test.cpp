/*
 * Tests Config parameters bound to IniFile sections. It covers loading with defaults for missing
 * or unreadable text, saving every bound key, and AutoSave writing into a main store that stays
 * alive while any group holds it.
 */
#include <gtest/gtest.h>

#include "support/TestEnv.h"
#include "system/Config.h"
#include "system/Text.h"

using System::Config;
using System::IniFile;

namespace {

// A component with a group bound to its members, declared in the required order.
struct Component {
  // The constructor body runs after every member is built, so load already reaches all three
  // parameters. AutoSave is declared last, so it is destroyed first, while the values it writes
  // still exist.
  explicit Component(const char* section, IniFile* store = nullptr) : config(section) {
    if (store)
      config.load(*store);
    else
      config.load();
  }
  Config config;
  int count = 0;
  Config::Int countParameter{config, "Count", &count, 3};
  float ratio = 0;
  Config::Float ratioParameter{config, "Ratio", &ratio, 0.5f};
  std::wstring label;
  Config::String labelParameter{config, "Label", &label, L"既定"};
  Config::AutoSave autoSave{config};
};

}  // namespace

TEST(Config, LoadsWithDefaultsForWhatIsMissingOrMalformed) {
  IniFile store;
  store.getValue("Group", "Count").text = "12abc";
  store.getValue("Group", "Ratio").text = "abc";
  store.getValue("Group", "Label").text = "名前";
  Component c("Group", &store);
  // Leading digits are read, so "12abc" gives 12, while text with no leading digits falls back to
  // the default.
  EXPECT_EQ(c.count, 12);
  EXPECT_FLOAT_EQ(c.ratio, 0.5f);
  EXPECT_EQ(c.label, L"名前");

  store.getValue("Group", "Count").text = "abc";
  store.getValue("Group", "Ratio").text = " -1.25";
  // Loading again resets a value that has become unreadable to its default.
  c.config.load(store);
  EXPECT_EQ(c.count, 3);
  EXPECT_FLOAT_EQ(c.ratio, -1.25f);

  Component missing("Absent", &store);
  EXPECT_EQ(missing.count, 3);
  EXPECT_EQ(missing.label, L"既定");
}

TEST(Config, SaveWritesEveryKeyIntoTheSection) {
  IniFile store;
  store.createSection("Group");
  Component c("Group", &store);
  c.ratio = 0.25f;
  c.count = -7;
  c.config.save(store);
  auto group = store.getSection("Group");
  EXPECT_EQ(group.getValue("Count").text, "-7");
  // Floats are written with six decimals.
  EXPECT_EQ(group.getValue("Ratio").text, "0.250000");
  EXPECT_EQ(group.getValue("Label").text, "既定");

  Component unbound(nullptr, &store);
  unbound.config.save(store);
  // A group with no section name writes nothing, so the store keeps its one section.
  EXPECT_EQ(store.sections().size(), 1u);
}

TEST(Config, AutoSaveWritesIntoTheMainStoreWhichLivesUntilTheLastGroupIsGone) {
  ASSERT_EQ(Config::mainStore(), nullptr);
  {
    Component noStore("Group");  // no main store: defaults, nothing written
    EXPECT_EQ(noStore.count, 3);
  }
  kvtest::TempDir dir;
  IniFile& main = Config::acquireMainStore();
  main.setPath(System::utf8ToWide(dir.file("main.ini")));
  main.saveOnDestroy = true;
  main.getValue("Shared", "Count").text = "5";
  auto* first = new Component("Shared");
  auto* second = new Component("Shared");
  EXPECT_EQ(first->count, 5);
  first->count = 1;
  second->count = 2;
  Config::releaseMainStore();  // the groups still hold the store
  ASSERT_EQ(Config::mainStore(), &main);
  delete second;
  // Deleting a component writes its values into the store at once.
  EXPECT_EQ(main.getSection("Shared").getValue("Count").text, "2");
  delete first;  // destroyed last, written last; the store is saved and goes with it
  EXPECT_EQ(Config::mainStore(), nullptr);
  // first is deleted last, so its 1 overwrites second's 2, and the saved file uses CRLF line ends.
  EXPECT_NE(kvtest::readFile(dir.file("main.ini")).find("[Shared]\r\nCount=1\r\n"), std::string::npos);
}

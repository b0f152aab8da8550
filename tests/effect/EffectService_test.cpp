/*
 * Checks EffectService registration, shared prototype resources, menu lists, saved orders and
 * labels, legacy names and aliases. TestEffect builds one EffectBase class per template argument
 * set, and each class counts how often it builds its resource. The fixture installs three
 * catalogue callbacks and an error sink that fills shownErrors. Every EffectService constructed
 * afterwards runs those callbacks, reports failed registrations through the sink, and reads user
 * orders and labels back from the main ini store.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/AliasDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "support/TestEnv.h"
#include "system/Config.h"
#include "system/ErrorReport.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

using Effect::EffectBase;

// Collects each message passed to the installed error handler; the fixture clears it before each
// test.
std::vector<std::wstring> shownErrors;
void captureError(const std::wstring& message) { shownErrors.push_back(message); }

// A class per header; the resource counts how often the class built it.
template <const wchar_t* Name, uint8_t Kind, uint8_t Media, const wchar_t* Category = nullptr>
class TestEffect : public EffectBase {
 public:
  TestEffect() : EffectBase(Name, Kind, Media, Media, Category) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TestEffect>(); }
  // builds is static per template instantiation, so each class has its own counter, and every call
  // stores the next count.
  void createShareResource() override { resource = std::make_shared<int>(++builds); }
  void shareResource(EffectBase* prototype) override {
    // Instances take the prototype's pointer instead of building their own, so all instances of a
    // class share one resource.
    resource = dynamic_cast<TestEffect&>(*prototype).resource;
  }
  Effect::EffectItemNumber amount{items, L"量", 1, 0, 100, 0.1};
  std::shared_ptr<int> resource;
  static inline int builds = 0;
};

constexpr wchar_t kMovie[] = L"動画ファイル";
constexpr wchar_t kOutput[] = L"標準描画";
constexpr wchar_t kParticle[] = L"パーティクル出力";
constexpr wchar_t kBlur[] = L"ぼかし";
constexpr wchar_t kLight[] = L"環境光(カメラ制御)";
constexpr wchar_t kCamera[] = L"カメラ制御";
constexpr wchar_t kBroken[] = L"壊れた効果";
constexpr wchar_t kLater[] = L"座標";
constexpr wchar_t kDecoration[] = L"装飾";
constexpr wchar_t kLight2[] = L"光";

using Movie = TestEffect<kMovie, 1, 1>;
using Output = TestEffect<kOutput, 2, 1>;
using Blur = TestEffect<kBlur, 3, 1, kDecoration>;
using Light = TestEffect<kLight, 3, 4, kLight2>;
using Camera = TestEffect<kCamera, 4, 4>;
using Later = TestEffect<kLater, 3, 1>;

// An output that names a default source, as the particle output does.
class Particle : public TestEffect<kParticle, 2, 1> {
 public:
  // Naming a default source makes this output appear in the object list (200) as well.
  Effect::EffectDefine* getDefaultInputEffect() override {
    return &Effect::EffectService::instance()->findEffect(kMovie);
  }
};

// Another class with a display name that is taken already.
class BlurTwin : public TestEffect<kBlur, 3, 1> {};

class BrokenResource : public TestEffect<kBroken, 3, 1> {
 public:
  void createShareResource() override { throw std::runtime_error("shader refused"); }
};

class RegistryCatalogueTest : public ::testing::Test {
 protected:
  RegistryCatalogueTest() {
    shownErrors.clear();
    System::ErrorReport::install(nullptr, &captureError);
    // Eight classes in the first callback and Later in the third; the middle callback is empty.
    Effect::EffectService::setCatalogue({
        [](Effect::EffectService& registry) {
          registry.registerEffect<Movie>();
          registry.registerEffect<Output>();
          registry.registerEffect<Particle>();
          registry.registerEffect<Blur>();
          registry.registerEffect<BlurTwin>();
          registry.registerEffect<BrokenResource>();
          registry.registerEffect<Light>();
          registry.registerEffect<Camera>();
        },
        {},
        [](Effect::EffectService& registry) { registry.registerEffect<Later>(); },
    });
  }
  ~RegistryCatalogueTest() override {
    Effect::EffectService::setCatalogue({});
    System::ErrorReport::install(nullptr, nullptr);
  }

  static std::vector<std::wstring> names(const std::vector<Effect::EffectMenuDefine*>& list) {
    std::vector<std::wstring> out;
    for (auto* entry : list) out.push_back(entry->getName());
    return out;
  }

  kvtest::FreshMainStore fresh;
  System::ServiceRef<Setting::SettingService> settings;
};

TEST_F(RegistryCatalogueTest, FailedRegistrationsAreReportedAndSkipped) {
  Effect::EffectService registry;
  EXPECT_TRUE(registry.isInitialized());
  // Only the duplicate name and the throwing resource fail; the second message names the class by
  // its C++ type name.
  ASSERT_EQ(shownErrors.size(), 2u);
  EXPECT_EQ(shownErrors[0], L"Failed to register effect. [ぼかし]\n\nDuplicate effects with the same key exist.");
  EXPECT_EQ(System::wideToUtf8(shownErrors[1]),
            "Failed to register effect. [(anonymous namespace)::BrokenResource]\n\nshader refused");
  EXPECT_THROW(registry.findEffect(kBroken), std::runtime_error);
  // The first registration stays; the failures still took their indices (movements take 0 to 7).
  EXPECT_EQ(registry.findEffect(kMovie).order, 8);
  EXPECT_TRUE(registry.findEffect(kBlur).isSameEffect(*std::make_shared<Blur>()));
  EXPECT_FALSE(registry.findEffect(kBlur).isSameEffect(*std::make_shared<Later>()));
  EXPECT_EQ(registry.findEffect(kLight).order, 14);
  EXPECT_EQ(registry.findEffect(kLater).order, 16);
}

TEST_F(RegistryCatalogueTest, InstancesShareTheResourceBuiltOnceOnThePrototype) {
  Effect::EffectService registry;
  const int before = Blur::builds;
  auto first = registry.createEffect(kBlur);
  auto second = registry.createEffect(kBlur);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // Creating instances builds nothing new; the resource was built once for the prototype when the
  // service was constructed.
  EXPECT_EQ(Blur::builds, before);
  auto& a = dynamic_cast<Blur&>(*first);
  EXPECT_EQ(a.resource, dynamic_cast<Blur&>(*second).resource);
  EXPECT_EQ(a.resource, dynamic_cast<Blur&>(*registry.findEffect(kBlur).peekPrototype()).resource);
  // An unknown name gives a null pointer rather than an exception.
  EXPECT_FALSE(registry.createEffect(L"無い"));

  EXPECT_EQ(registry.getDefaultEffect<Blur>(kBlur), registry.findEffect(kBlur).peekPrototype());
  // getDefaultEffect throws when the template type does not match the class, and for a name whose
  // registration failed.
  EXPECT_THROW(registry.getDefaultEffect<Movie>(kBlur), std::runtime_error);
  EXPECT_THROW(registry.getDefaultEffect<Blur>(kBroken), std::runtime_error);
  EXPECT_EQ(&registry.getOutputEffect(registry.findEffect(kMovie)), &registry.findEffect(kOutput));
  // Movie maps to Output, while Camera has no output and throws.
  EXPECT_THROW(registry.getOutputEffect(registry.findEffect(kCamera)), std::runtime_error);
}

TEST_F(RegistryCatalogueTest, MenuListsFilterAndSortByOrder) {
  auto service = std::make_unique<Effect::EffectService>();
  Effect::EffectService& registry = *service;
  // Objects: sources, controls and outputs that name a default source.
  EXPECT_EQ(names(registry.getEffectList(200, 0, 0)), (std::vector<std::wstring>{kMovie, kParticle, kCamera}));
  EXPECT_EQ(names(registry.getEffectList(201, 4, 0)), (std::vector<std::wstring>{kLight}));
  EXPECT_EQ(names(registry.getEffectList(201, 3, 0)), (std::vector<std::wstring>{kBlur, kLater}));
  EXPECT_EQ(names(registry.getEffectList(2, 0, 0)), (std::vector<std::wstring>{kOutput, kParticle}));
  // Labels come from the categories that are set, in order.
  EXPECT_EQ(registry.getEffectLabelList(), (std::vector<std::wstring>{kDecoration, kLight2}));

  // The user's order is saved in the main ini store and applied at the next start.
  registry.findEffect(kLater).order = 1;
  registry.findEffect(kLight).label = L"";
  EXPECT_EQ(names(registry.getEffectList(201, 3, 0)), (std::vector<std::wstring>{kLater, kBlur}));
  service.reset();
  service = std::make_unique<Effect::EffectService>();
  EXPECT_EQ(service->findEffect(kLater).order, 1);
  EXPECT_EQ(service->getEffectLabelList(), (std::vector<std::wstring>{kDecoration}));
  EXPECT_EQ(System::Config::mainStore()->getSection("Effect.座標").findValue("order").text, "1");
}

TEST_F(RegistryCatalogueTest, LegacyNamesMapThroughTheEffectSettings) {
  Effect::EffectService registry;
  // The "OldScript" section of the effect store maps a legacy name to a current one; a current
  // name also resolves directly, and an unknown one throws.
  settings->getEffectStore().getValue("OldScript", "Blur").text = "ぼかし";
  EXPECT_EQ(&registry.findLegacyEffect(L"Blur"), &registry.findEffect(kBlur));
  EXPECT_EQ(&registry.findLegacyEffect(kMovie), &registry.findEffect(kMovie));
  EXPECT_THROW(registry.findLegacyEffect(L"Unknown"), std::runtime_error);
}

TEST_F(RegistryCatalogueTest, AliasesAreListedFromTheAliasFolder) {
  const std::string folder = System::wideToUtf8(System::FileName::getExpandedPath(L"%Alias%"));
  // Only .object and .effect files count; the alias name is the file name without its last
  // extension, so "a.b" keeps its inner dot.
  kvtest::writeFile(folder + "/x.object", "[Object]\r\n");
  kvtest::writeFile(folder + "/x.effect", "[Effect.0]\r\neffect.name=ぼかし\r\n");
  kvtest::writeFile(folder + "/a.b.effect", "[Effect.0]\r\neffect.name=環境光(カメラ制御)\r\n");
  kvtest::writeFile(folder + "/broken.effect", "[Effect.0]\r\neffect.name=無い\r\n");
  kvtest::writeFile(folder + "/long.effects", "");
  Effect::EffectService registry;
  std::vector<std::wstring> aliasNames;
  for (const auto& alias : registry.getAliases()) aliasNames.push_back(alias->getName());
  EXPECT_EQ(aliasNames, (std::vector<std::wstring>{L"x", L"a.b", L"broken", L"x"}));
  // Object aliases are objects, effect aliases filters; an unreadable alias only shows unfiltered.
  EXPECT_EQ(names(registry.getEffectList(200, 0, 0)),
            (std::vector<std::wstring>{kMovie, kParticle, kCamera, L"x"}));
  EXPECT_EQ(names(registry.getEffectList(201, 1, 0)), (std::vector<std::wstring>{kBlur, kLater, L"x"}));
  EXPECT_EQ(names(registry.getEffectList(201, 4, 0)), (std::vector<std::wstring>{kLight, L"a.b"}));
  // The unfiltered list holds Blur, Later, Light and all three effect aliases, including "broken".
  EXPECT_EQ(names(registry.getEffectList(201, 0, 0)).size(), 6u);

  // Both aliases are named "x", and the label lands only on the one at index 0, the object alias;
  // the effect alias at index 3 keeps an empty label.
  registry.setAliasLabel(L"x", L"テンプレート");
  EXPECT_EQ(registry.getAliases()[0]->label, L"テンプレート");
  EXPECT_EQ(registry.getAliases()[0]->code, Effect::AliasDefine::kObject);
  EXPECT_TRUE(registry.getAliases()[3]->label.empty());
  EXPECT_THROW(registry.getAliases()[0]->createObject(0, 0), std::runtime_error);  // no edit model installed
}

}  // namespace

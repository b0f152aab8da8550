#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "effect/MovementBase.h"

namespace {

using kvtest::EditTest;
using ::testing::HasSubstr;
namespace names = kvtest::names;

// Runs the action and returns the message of any `std::exception` it throws, or "no failure" if it
// returns normally, so tests can match part of the message with `HasSubstr`.
std::string failure(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// Effect names in chain order, so a whole chain can be compared in one expectation.
std::vector<std::wstring> chain(const Edit::Object& object) {
  std::vector<std::wstring> out;
  for (const auto& effect : object.effects) out.emplace_back(effect->name);
  return out;
}

// `object` spans frames 0 to 20 and belongs to no scene, so chain rules are tested without undo or
// relayout.
class ChainTest : public EditTest {
 public:
  Effect::EffectDefine& define(const wchar_t* name) { return registry->findEffect(name); }
  Edit::Object object{0, 20, 0};
};

TEST_F(ChainTest, InputsBringTheirOutputAndKeepThemWhenReplaced) {
  // `setInputEffect` returns the effect in slot 0 and adds the matching output (Draw for an image)
  // right after it.
  auto& first = object.setInputEffect(define(names::kImage));
  EXPECT_EQ(&first, &object.effects[0]);
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kImage, names::kDraw}));
  kvtest::number(*object.effects[0], L"X").fromString("12.5");
  const auto input = object.effects[0];
  object.setInputEffect(define(names::kImage));  // the same effect stays with its values
  EXPECT_EQ(object.effects[0], input);
  EXPECT_EQ(kvtest::number(*object.effects[0], L"X").toString(), "12.5");
  object.setFilterEffect(define(names::kBlur));
  // Only slot 0 changes: the Draw output and the Blur filter stay in their places behind the new
  // Movie input.
  object.setInputEffect(define(names::kMovie));  // another input replaces only the first slot
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kMovie, names::kDraw, names::kBlur}));

  Edit::Object filter(0, 10, 0);
  filter.setFilterEffect(define(names::kBlur));
  // An object whose first effect is a filter refuses an input, and the failed call leaves its
  // chain as it was.
  EXPECT_THAT(failure([&] { filter.setInputEffect(define(names::kImage)); }), HasSubstr("different effect type."));
  EXPECT_EQ(chain(filter), (std::vector<std::wstring>{names::kBlur}));
}

TEST_F(ChainTest, OutputsNeedAFittingInput) {
  // An output with no input and no default source fails and leaves the chain empty.
  EXPECT_THAT(failure([&] { object.setOutputEffect(define(names::kSoundOut)); }),
              HasSubstr("not exist input effect."));
  EXPECT_TRUE(object.effects.empty());
  object.setOutputEffect(define(names::kParticle));  // names its default source
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kImage, names::kParticle}));
  // Setting another output on a video input replaces Particle in slot 1.
  object.setOutputEffect(define(names::kDraw));
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kImage, names::kDraw}));
  EXPECT_THAT(failure([&] { object.setOutputEffect(define(names::kSoundOut)); }), HasSubstr("different effect type."));
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kImage, names::kDraw}));
}

TEST_F(ChainTest, FiltersMustFitTheFirstEffectsType) {
  object.setInputEffect(define(names::kImage));
  // Volume does not fit an image input, but Echo and Blur do, as the chain below shows.
  EXPECT_THAT(failure([&] { object.setFilterEffect(define(names::kVolume)); }), HasSubstr("different effect type."));
  object.setFilterEffect(define(names::kEcho));  // both media fit a video input
  EXPECT_THAT(failure([&] { object.setFilterEffect(define(names::kLens)); }), HasSubstr("different effect type."));
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kImage, names::kDraw, names::kEcho}));
  // A movie (type 3) takes every media but the camera's.
  Edit::Object movie(0, 10, 0);
  movie.setInputEffect(define(names::kMovie));
  movie.setFilterEffect(define(names::kVolume));
  movie.setFilterEffect(define(names::kBlur));
  EXPECT_THAT(failure([&] { movie.setFilterEffect(define(names::kLens)); }), HasSubstr("different effect type."));
  // On an empty chain a filter starts a filter object.
  Edit::Object filter(0, 10, 0);
  // With no input, a filter set through `setEffectByDefine` becomes the first effect and decides
  // the object's type.
  filter.setEffectByDefine(define(names::kLens));
  EXPECT_EQ(filter.getObjectType(), 6);
}

TEST_F(ChainTest, ControlsReplaceOnlyASceneChange) {
  // A control effect marks the object as governing, and once it is set, no other control may
  // replace it.
  object.setControlEffect(define(names::kCamera));
  EXPECT_TRUE(object.controlObject);
  EXPECT_THAT(failure([&] { object.setControlEffect(define(names::kGroup)); }),
              HasSubstr("can not change control effect."));
  Edit::Object change(0, 10, 0);
  // A scene change leaves `controlObject` unset, which is why it alone may be replaced by a range
  // control.
  change.setControlEffect(define(names::kSceneChange));
  EXPECT_FALSE(change.controlObject);
  change.setControlEffect(define(names::kGroup));
  EXPECT_TRUE(change.controlObject);
  EXPECT_EQ(chain(change), (std::vector<std::wstring>{names::kGroup}));
  // Without its control effect the object governs nothing, also when a filter takes the first place.
  auto governing = scene().createObjectByName(names::kGroup, 0, 0, 10);
  governing->deleteEffect(governing->effects[0].get());
  EXPECT_FALSE(governing->controlObject);
  governing->addEffect(names::kBlur, nullptr);
  scene().markRow(0, false, false, true);
  EXPECT_NO_THROW(scene().relayout());
  EXPECT_TRUE(scene().getSceneLayer(0).rangeCache.empty());
}

TEST_F(ChainTest, NewFiltersLandRightAfterTheirAnchor) {
  object.addEffect(names::kImage, nullptr);
  const auto a = object.addEffect(names::kBlur, nullptr);
  const auto b = object.addEffect(names::kMosaic, nullptr);
  // The anchor here is the output in slot 1, so Echo goes to slot 2, ahead of A and B.
  object.addEffect(names::kEcho, object.effects[1].get());  // after the output: in front of A
  EXPECT_EQ(chain(object),
            (std::vector<std::wstring>{names::kImage, names::kDraw, names::kEcho, names::kBlur, names::kMosaic}));
  // The new Blur goes right after A: A stays at 3 and a new instance with the same name takes slot
  // 4.
  object.addEffect(names::kBlur, a.get());
  EXPECT_EQ(object.indexOf(a.get()), 3);
  EXPECT_EQ(object.effects[4]->name, std::wstring(names::kBlur));
  EXPECT_NE(object.effects[4], a);
  object.addEffect(names::kMosaic, b.get());  // the anchor is last: the new filter stays last
  EXPECT_EQ(object.indexOf(b.get()), 5);
  // New effects take the registry's defaults and one value per point.
  object.sectionOffsets = {5, 10};
  const auto c = object.addEffect(names::kBlur, nullptr);
  Effect::EffectItemNumber& x = kvtest::number(*c, L"X");
  x.movement = registry->findMovement(L"直線移動").movement.get();
  Edit::EffectManager::setSectionNum(*c, 3);
  EXPECT_EQ(x.values.size(), 4u);
}

TEST_F(ChainTest, FiltersMoveOnlyAmongFilters) {
  object.addEffect(names::kImage, nullptr);
  const auto a = object.addEffect(names::kBlur, nullptr);
  const auto b = object.addEffect(names::kMosaic, nullptr);
  // A is already the first filter after image and output, so moving it up leaves it at index 2.
  object.moveEffectUp(a.get());
  EXPECT_EQ(object.indexOf(a.get()), 2);
  EXPECT_TRUE(object.canMoveEffectDown(a.get()));
  EXPECT_FALSE(object.canMoveEffectDown(b.get()));
  // The output in slot 1 cannot move, and B is last, so only A can go down.
  EXPECT_FALSE(object.canMoveEffectDown(object.effects[1].get()));
  object.moveEffectDown(a.get());
  EXPECT_EQ(object.indexOf(a.get()), 3);
  object.moveEffectUp(a.get());
  EXPECT_EQ(object.indexOf(a.get()), 2);

  Edit::Object filter(0, 10, 0);
  const auto first = filter.addEffect(names::kBlur, nullptr);
  const auto second = filter.addEffect(names::kMosaic, nullptr);
  // In a chain made only of filters, a filter can move into slot 0.
  filter.moveEffectUp(second.get());
  EXPECT_EQ(filter.effects[0], second);
  filter.deleteEffect(second.get());  // the next filter becomes the first
  EXPECT_EQ(filter.effects[0], first);
}

TEST_F(ChainTest, AReplacedInputDropsWhatNoLongerFits) {
  object.addEffect(names::kImage, nullptr);
  object.addEffect(names::kBlur, nullptr);
  object.addEffect(names::kEcho, nullptr);
  // Slot 0 is swapped directly, so `fitEffectChain` must repair the rest: Draw becomes the sound
  // output, Blur no longer fits and is dropped, and Echo stays.
  object.effects[0] = define(names::kSound).createEffect();
  object.fitEffectChain();
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kSound, names::kSoundOut, names::kEcho}));
  // An input whose output was taken out gets it back in front of its filters.
  object.deleteEffect(object.effects[1].get());
  object.fitEffectChain();
  EXPECT_EQ(chain(object), (std::vector<std::wstring>{names::kSound, names::kSoundOut, names::kEcho}));
}

TEST_F(ChainTest, CopiesAreFreshInstancesWithTheSameValuesAndFlags) {
  object.addEffect(names::kImage, nullptr);
  object.addEffect(names::kBlur, nullptr);
  kvtest::number(*object.effects[2], L"Y").fromString("42");
  object.effects[2]->disable = true;
  object.effects[0]->lock = true;
  Edit::Object copy(0, 20, 0);
  // `copyEffects` gives the copy new instances carrying the item values and the disable and lock
  // flags.
  Edit::EffectManager::copyEffects(object, copy);
  ASSERT_EQ(chain(copy), chain(object));
  for (size_t i = 0; i < copy.effects.size(); ++i) {
    EXPECT_NE(copy.effects[i], object.effects[i]);
    EXPECT_EQ(copy.effects[i]->disable, object.effects[i]->disable);
    EXPECT_EQ(copy.effects[i]->lock, object.effects[i]->lock);
  }
  EXPECT_EQ(kvtest::number(*copy.effects[2], L"Y").toString(), "42");
  // An effect whose class is no longer registered cannot be copied.
  static constexpr wchar_t kGone[] = L"消えた効果";
  // An effect whose class the registry does not know is appended to the source chain.
  object.effects.push_back(std::make_shared<kvtest::StandIn<kGone, 3, 1, 1>>());
  EXPECT_THAT(failure([&] { Edit::EffectManager::copyEffects(object, copy); }), HasSubstr("not found effect."));
  // The copy still holds the three effects from the previous copy, so the failure comes before the
  // copy's chain is replaced.
  EXPECT_EQ(copy.effects.size(), 3u);
}

TEST_F(ChainTest, ValuesAtAFrameFollowTheMovementAndTwoPointMode) {
  // Held in a `shared_ptr` because `getItemValuesAt` takes the object and scene as shared
  // pointers; offset 10 puts a point between frames 0 and 20.
  auto shared = std::make_shared<Edit::Object>(0, 20, 0);
  shared->sectionOffsets = {10};
  shared->addEffect(names::kImage, nullptr);
  Effect::EffectItemNumber& x = kvtest::number(*shared->effects[0], L"X");
  Effect::EffectItemNumber& y = kvtest::number(*shared->effects[0], L"Y");
  x.fromString("0.0,100.0,直線移動,4");  // two points over the whole object
  y.fromString("0,10,100,直線移動,0");   // one value per point
  // X goes from 0 to 100 across 20 frames, so frame 15 gives 100 × 15 / 20 = 75. Y runs 10 → 100
  // between frames 10 and 20, so frame 15 is halfway: 10 + 90 / 2 = 55. Frame 15 is not a point,
  // and pointIndex is -1.
  auto values = Edit::EffectManager::getItemValuesAt(shared, scenePtr(), 15, false);
  EXPECT_DOUBLE_EQ(values.at(&x).value, 75.0);
  EXPECT_DOUBLE_EQ(values.at(&y).value, 55.0);
  EXPECT_EQ(values.at(&x).pointIndex, -1);
  // Point values: the start, the inner point, the end.
  auto points = Edit::EffectManager::getPointValues(*shared, 1, nullptr);
  // Point 1 is the inner point at frame 10, where Y holds its own second value.
  EXPECT_DOUBLE_EQ(points.at(&y).value, 10.0);
  EXPECT_DOUBLE_EQ(points.at(&x).value, 0.0);  // two values for three points: the first
  // Point 2 is the end, where both X and Y hold their last value, 100.
  points = Edit::EffectManager::getPointValues(*shared, 2, nullptr);
  EXPECT_DOUBLE_EQ(points.at(&y).value, 100.0);
  EXPECT_DOUBLE_EQ(points.at(&x).value, 100.0);
}

}  // namespace

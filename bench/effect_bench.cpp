// Cost of a numeric item's value at a frame under each built-in movement: every number item of every effect of
// every object asks for it once per rendered frame. The object has 8 sections of 30 frames; X, Y and Z are
// linked, as position items are.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "render/RenderContext.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

const wchar_t* const kMovements[] = {L"移動無し",           L"直線移動",     L"直線移動(時間制御)",
                                     L"補間移動",           L"補間移動(時間制御)", L"ランダム移動",
                                     L"瞬間移動"};

void BM_NumberValueAtFrame(benchmark::State& state) {
  System::ServiceRef<Setting::SettingService> settings;
  Effect::EffectService registry;
  std::vector<Effect::EffectItem*> items;
  Effect::EffectItemNumber x(items, L"X", 0, -10000, 10000, 0.1);
  Effect::EffectItemNumber y(items, L"Y", 0, -10000, 10000, 0.1);
  Effect::EffectItemNumber z(items, L"Z", 0, -10000, 10000, 0.1);
  auto link = Effect::makeLinkedItems({&x, &y, &z});

  const std::vector<int32_t> sections = {30, 60, 90, 120, 150, 180, 210};
  Render::RenderContext context;
  context.objectFrames = {0, 240, sections};
  const Effect::MovementBase* movement = registry.findMovement(kMovements[state.range(0)]).movement.get();
  for (Effect::EffectItemNumber* item : {&x, &y, &z}) {
    item->setMovement(movement);
    item->applyMovement(context.objectFrames);
    item->resizeValues(context.objectFrames.pointCount());
    for (size_t i = 0; i < item->values.size(); ++i) item->values[i] = static_cast<int32_t>(i * 370 % 1000);
  }
  int32_t frame = 0;
  for (auto _ : state) {
    context.frame = frame;
    context.frameD = frame;
    context.position = Render::FramePosition::calculate(context.objectFrames, frame, frame);
    benchmark::DoNotOptimize(x.getValue(context));
    frame = (frame + 1) % 241;
  }
  state.SetLabel(System::wideToUtf8(movement->name));
}
BENCHMARK(BM_NumberValueAtFrame)->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();

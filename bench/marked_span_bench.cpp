// Cost of finding the tags of a text that a file holds (the footer templates of the style file): a run of opening
// braces that no brace closes, and one tag as long as the text; and of expanding a text of many copies of one
// tag and of many different tags. The time per character must not grow with the text.
#include <benchmark/benchmark.h>

#include <string>

#include "system/StringHelper.h"

namespace {

void BM_MarkedSpansOpenBraces(benchmark::State& state) {
  const std::wstring text(static_cast<size_t>(state.range(0)), L'{');
  for (auto _ : state) benchmark::DoNotOptimize(System::findMarkedSpans(text, L"{", L"}", 1).size());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarkedSpansOpenBraces)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_MarkedSpansLongTag(benchmark::State& state) {
  const std::wstring text = L"{" + std::wstring(static_cast<size_t>(state.range(0)), L'x') + L"}";
  for (auto _ : state) benchmark::DoNotOptimize(System::findMarkedSpans(text, L"{", L"}", 1).size());
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarkedSpansLongTag)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

// n copies of one tag, or n different tags, each answered with a short text.
void BM_ReplaceTags(benchmark::State& state, bool different) {
  std::wstring text;
  for (int64_t i = 0; i < state.range(0); ++i) text += different ? L"{" + std::to_wstring(i) + L"} " : L"{Frame} ";
  for (auto _ : state) {
    std::wstring expanded = text;
    System::replaceTags(expanded, [](std::wstring&) { return L"12"; });
    benchmark::DoNotOptimize(expanded.size());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_ReplaceTags, OneTag, false)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();
BENCHMARK_CAPTURE(BM_ReplaceTags, DifferentTags, true)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();

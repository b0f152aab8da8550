// Cost of reading ini text with many keys, one section holding each key twice: every second line is a duplicate
// whose warning names the file, line, section and key. The time per key must not grow with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "system/IniFile.h"
#include "system/Text.h"

namespace {

void BM_IniLoadWithDuplicateKeys(benchmark::State& state) {
  const int64_t keys = state.range(0);
  std::string text = "[Section]\r\n";
  for (int64_t i = 0; i < keys; ++i) {
    const std::string line = "key" + std::to_string(i) + "=value\r\n";
    text += line;
    text += line;
  }
  char path[] = "/tmp/kv_ini_benchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the file");
    return;
  }
  close(fd);
  const std::wstring file = System::utf8ToWide(path);
  for (auto _ : state) {
    System::IniFile store;
    store.loadFile(file);
    benchmark::DoNotOptimize(store.sections().size());
  }
  unlink(path);
  state.SetComplexityN(keys);
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_IniLoadWithDuplicateKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();

// What the preference store costs the game: a mixed load of 80% reads and 20% writes over a
// working set of 64 keys of both kinds, on a store in a temporary folder. Reads come from
// the in-memory copy; every write is a committed, fully synced transaction, so the writes'
// fsync dominates and the figure is the disk's as much as the code's. One iteration is a batch
// of 1,000 operations; 100 iterations make the 100,000 operations measured. The in-memory
// variants show the cost of the store's own bookkeeping without the file.

#include "platform/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 64;
constexpr int kBatch = 1000;      // operations per benchmark iteration
constexpr int kIterations = 100;  // 100 x 1,000 = 100,000 operations

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "wr-prefs-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::array<std::string, kKeys> MakeKeys() {
  std::array<std::string, kKeys> keys;
  for (int i = 0; i < kKeys; ++i) keys[i] = (i % 2 ? "Float" : "Int") + std::to_string(i);
  return keys;
}

// Runs the mixed load on `store`: of every five operations four are reads and one a write,
// each write storing a value the key did not hold yet (an unchanged value costs nothing).
void MixedLoad(benchmark::State& state, rt::PreferenceStore& store) {
  const auto keys = MakeKeys();
  for (int i = 0; i < kKeys; ++i) store.SetInt(keys[i], i);
  int counter = 0;
  for (auto _ : state) {
    int64_t sum = 0;
    for (int op = 0; op < kBatch; ++op) {
      const std::string& key = keys[(op * 7) % kKeys];
      ++counter;
      if (op % 5 == 4) {
        if (key[0] == 'F') {
          store.SetFloat(key, static_cast<float>(counter) * 0.5f);
        } else {
          store.SetInt(key, counter);
        }
      } else if (key[0] == 'F') {
        sum += static_cast<int64_t>(store.GetFloat(key));
      } else {
        sum += store.GetInt(key);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MixedFile(benchmark::State& state) {
  TempFolder folder;
  auto store = rt::PreferenceStore::Open(folder.Path());
  MixedLoad(state, *store);
}
BENCHMARK(BM_MixedFile)->Iterations(kIterations)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MixedInMemory(benchmark::State& state) {
  auto store = rt::PreferenceStore::OpenInMemory();
  MixedLoad(state, *store);
}
BENCHMARK(BM_MixedInMemory)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

// Opening a store of a few hundred keys: the check of the file and the load of the copy.
void BM_Open(benchmark::State& state) {
  TempFolder folder;
  {
    auto store = rt::PreferenceStore::Open(folder.Path());
    for (int i = 0; i < 300; ++i) store->SetInt("Key" + std::to_string(i), i);
  }
  for (auto _ : state) {
    auto store = rt::PreferenceStore::Open(folder.Path());
    benchmark::DoNotOptimize(store->KeyCount());
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

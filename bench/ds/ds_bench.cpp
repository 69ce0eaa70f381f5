// Times the data structures as game code uses them, through the registered
// functions, against plain C++ doing the same work:
//   - 200,000 ds_map_add of random keys, then 200,000 ds_map_find_value,
//     against std::multimap<double, double>;
//   - 200,000 ds_list_add, then ds_list_sort, against std::stable_sort;
//   - a 500 × 500 grid filled, added to by region and summed by region,
//     against a std::vector<double> of the same cells.
// Each side is timed as the best of several runs. Prints the times and the
// ratios; exits with 1 when a ratio is above 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string_view>
#include <vector>

#include "code/error.h"
#include "code/function_registry.h"
#include "functions/data_structures.h"
#include "functions/function_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCount = 200000;
constexpr int kGridSize = 500;
constexpr int kRegions = 400;
constexpr int kRuns = 5;
constexpr double kBar = 3.0;

// A registered function, called the way the interpreter calls it.
class GameFunction {
 public:
  explicit GameFunction(std::string_view name) {
    const lx::FunctionEntry* f = lx::GetFunction(lx::FindBuiltinFunction(name));
    if (!f) {
      std::fprintf(stderr, "no function %.*s\n", static_cast<int>(name.size()), name.data());
      std::exit(2);
    }
    handler_ = f->handler;
  }
  lx::RValue operator()(std::initializer_list<lx::RValue> args) {
    int argc = 0;
    for (const lx::RValue& a : args) slots_[argc++] = a;
    lx::RValue result;
    handler_(nullptr, nullptr, argc, result, slots_);
    return result;
  }

 private:
  lx::FunctionHandler handler_;
  lx::RValue slots_[lx::kMaxArguments];
};

// Best wall time of `runs` calls of f, in seconds.
template <class F>
double Best(F&& f) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

volatile double g_sink;  // keeps results alive

bool Report(const char* what, double ours, double plain) {
  double ratio = ours / plain;
  bool ok = ratio <= kBar;
  std::printf("%-34s %9.2f ms   plain C++ %9.2f ms   ratio %5.2f  %s\n", what, ours * 1e3,
              plain * 1e3, ratio, ok ? "ok" : "OVER THE BAR");
  return ok;
}

struct Region {
  int x1, y1, x2, y2;
};

}  // namespace

int main() {
  lx::RegisterAllFunctions();
  lx::SetErrorSettings(lx::ErrorSettings{false, false, false});

  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> uniform(-1e6, 1e6);
  std::vector<double> keys(kCount), lookups(kCount);
  for (double& k : keys) k = uniform(random);
  lookups = keys;
  std::shuffle(lookups.begin(), lookups.end(), random);

  bool ok = true;

  // ---- Map ----------------------------------------------------------------
  GameFunction map_create("ds_map_create"), map_destroy("ds_map_destroy"), map_add("ds_map_add"),
      map_find("ds_map_find_value");
  double ours = Best([&] {
    lx::RValue id = map_create({});
    for (int i = 0; i < kCount; ++i) map_add({id, keys[i], i});
    double sum = 0;
    for (double k : lookups) sum += map_find({id, k}).real();
    g_sink = sum;
    map_destroy({id});
  });
  double plain = Best([&] {
    std::multimap<double, double> m;
    for (int i = 0; i < kCount; ++i) m.emplace(keys[i], i);
    double sum = 0;
    for (double k : lookups) sum += m.find(k)->second;
    g_sink = sum;
  });
  ok &= Report("map: 200,000 add + 200,000 find", ours, plain);

  // ---- List ---------------------------------------------------------------
  GameFunction list_create("ds_list_create"), list_destroy("ds_list_destroy"),
      list_add("ds_list_add"), list_sort("ds_list_sort"), list_value("ds_list_find_value");
  ours = Best([&] {
    lx::RValue id = list_create({});
    for (int i = 0; i < kCount; ++i) list_add({id, keys[i]});
    list_sort({id, 1});
    g_sink = list_value({id, 0}).real();
    list_destroy({id});
  });
  plain = Best([&] {
    std::vector<double> v;
    for (int i = 0; i < kCount; ++i) v.push_back(keys[i]);
    std::stable_sort(v.begin(), v.end());
    g_sink = v[0];
  });
  ok &= Report("list: 200,000 add + sort", ours, plain);

  // ---- Grid ---------------------------------------------------------------
  std::vector<Region> regions(kRegions);
  std::uniform_int_distribution<int> coordinate(0, kGridSize - 1);
  for (Region& r : regions)
    r = {coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
  GameFunction grid_create("ds_grid_create"), grid_destroy("ds_grid_destroy"),
      grid_clear("ds_grid_clear"), grid_add("ds_grid_add_region"), grid_sum("ds_grid_get_sum");
  ours = Best([&] {
    lx::RValue id = grid_create({kGridSize, kGridSize});
    grid_clear({id, 1.5});
    double sum = 0;
    for (const Region& r : regions) {
      grid_add({id, r.x1, r.y1, r.x2, r.y2, 0.25});
      sum += grid_sum({id, r.x2, r.y2, r.x1, r.y1}).real();
    }
    g_sink = sum;
    grid_destroy({id});
  });
  plain = Best([&] {
    std::vector<double> cells(kGridSize * kGridSize);
    std::fill(cells.begin(), cells.end(), 1.5);
    double sum = 0;
    for (const Region& r : regions) {
      int x1 = std::min(r.x1, r.x2), x2 = std::max(r.x1, r.x2);
      int y1 = std::min(r.y1, r.y2), y2 = std::max(r.y1, r.y2);
      for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) cells[x * kGridSize + y] += 0.25;
      }
      for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) sum += cells[x * kGridSize + y];
      }
    }
    g_sink = sum;
  });
  ok &= Report("grid: 500 x 500, 400 region add+sum", ours, plain);

  return ok ? 0 : 1;
}

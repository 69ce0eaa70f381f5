#include "functions/value_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "functions/value_compare.h"

namespace lx {

namespace {

// An ordering of reals for the block bounds: NaN first, then by value.
bool KeyLess(double a, double b) {
  return std::isnan(a) ? !std::isnan(b) : (!std::isnan(b) && a < b);
}

// Sorts reals when the comparison is a consistent ordering on them: sorted by
// exact value, runs of values equal under the precision must be equal end to
// end, and then each run takes the original order. False when not consistent.
bool SortConsistentReals(std::vector<double>& values, bool ascending) {
  const size_t n = values.size();
  for (double v : values) {
    if (std::isnan(v)) return false;  // equal to every real: no ordering
  }
  std::vector<std::pair<double, uint32_t>> keyed(n);
  for (size_t i = 0; i < n; ++i) keyed[i] = {values[i], static_cast<uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end());
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && CompareReals(keyed[j - 1].first, keyed[j].first) == 0) ++j;
    if (j - i > 1) {
      if (CompareReals(keyed[i].first, keyed[j - 1].first) != 0) return false;
      std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(i),
                keyed.begin() + static_cast<std::ptrdiff_t>(j),
                [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    i = j;
  }
  // Descending is the exact mirror: runs reversed, and within a run the later
  // value first.
  for (size_t k = 0; k < n; ++k) values[k] = keyed[ascending ? k : n - 1 - k].first;
  return true;
}

void SortStrings(std::vector<RValue>& values, bool ascending) {
  std::vector<uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    int c = values[a].text().compare(values[b].text());
    return c < 0 || (c == 0 && a < b);
  });
  if (!ascending) std::reverse(order.begin(), order.end());
  std::vector<RValue> sorted;
  sorted.reserve(values.size());
  for (uint32_t i : order) sorted.push_back(std::move(values[i]));
  values = std::move(sorted);
}

}  // namespace

void InsertionSortReals(std::vector<double>& values, bool ascending) {
  // Ascending, an element stops right of the last element x with
  // compare(x, e) <= 0; that test holds for a prefix of the key order, so a
  // block holds such an x exactly when its smallest key passes. Descending,
  // it stops right of the last x with compare(x, e) > 0, which holds for a
  // suffix of the key order: test the largest key.
  constexpr size_t kBlock = 256;
  struct Block {
    std::vector<double> v;
    double lo, hi;
  };
  std::vector<Block> blocks;
  auto stops = [ascending](double x, double e) {
    int c = CompareReals(x, e);
    return ascending ? c <= 0 : c > 0;
  };
  auto refresh = [](Block& b) {
    b.lo = b.hi = b.v.front();
    for (double x : b.v) {
      if (KeyLess(x, b.lo)) b.lo = x;
      if (KeyLess(b.hi, x)) b.hi = x;
    }
  };
  for (double e : values) {
    size_t bi = 0, at = 0;
    for (size_t b = blocks.size(); b-- > 0;) {
      if (!stops(ascending ? blocks[b].lo : blocks[b].hi, e)) continue;
      const std::vector<double>& v = blocks[b].v;
      size_t k = v.size();
      while (k > 0 && !stops(v[k - 1], e)) --k;
      bi = b;
      at = k;
      break;
    }
    if (blocks.empty()) blocks.push_back({{}, e, e});
    Block& block = blocks[bi];
    block.v.insert(block.v.begin() + static_cast<std::ptrdiff_t>(at), e);
    if (KeyLess(e, block.lo)) block.lo = e;
    if (KeyLess(block.hi, e)) block.hi = e;
    if (block.v.size() >= 2 * kBlock) {
      Block tail{std::vector<double>(block.v.begin() + kBlock, block.v.end()), 0, 0};
      block.v.resize(kBlock);
      refresh(block);
      refresh(tail);
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(bi) + 1, std::move(tail));
    }
  }
  size_t k = 0;
  for (const Block& b : blocks) {
    for (double x : b.v) values[k++] = x;
  }
}

void SortValues(std::vector<RValue>& values, bool ascending) {
  // Reals and strings never pass each other's test the other way: every
  // string is greater than every real, so each kind sorts on its own and the
  // reals come first ascending, last descending.
  std::vector<double> reals;
  std::vector<RValue> strings;
  for (RValue& v : values) {
    if (v.is_string())
      strings.push_back(std::move(v));
    else
      reals.push_back(v.real());
  }
  if (!SortConsistentReals(reals, ascending)) InsertionSortReals(reals, ascending);
  SortStrings(strings, ascending);
  size_t k = 0;
  auto put_reals = [&] {
    for (double r : reals) values[k++].SetReal(r);
  };
  auto put_strings = [&] {
    for (RValue& s : strings) values[k++] = std::move(s);
  };
  if (ascending) {
    put_reals();
    put_strings();
  } else {
    put_strings();
    put_reals();
  }
}

}  // namespace lx

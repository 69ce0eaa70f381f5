#include "world/collision_broadphase.h"

#include <algorithm>
#include <unordered_map>

#include "world/instance.h"
#include "world/instance_lists.h"

namespace lx {

namespace {

// An instance whose box covers more cells than this sits in one side list
// that every search looks at.
constexpr int64_t kMaxCellsPerEntry = 64;
// The dense area of cells never holds more cells than this.
constexpr int64_t kMaxDenseCells = int64_t{1} << 20;

// Instance to list position, for the instances the grid holds. Open
// addressing over a power-of-two table: this lookup runs for every moved box.
class PositionIndex {
 public:
  void Clear() {
    slots_.clear();
    used_ = 0;
  }
  void Set(const CInstance* key, int32_t pos) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = Probe(key);
    if (!slot.key) ++used_;
    slot = {key, pos};
  }
  // -1 when absent.
  int32_t Find(const CInstance* key) const {
    if (slots_.empty()) return -1;
    const Slot& slot = const_cast<PositionIndex*>(this)->Probe(key);
    return slot.key ? slot.pos : -1;
  }

 private:
  struct Slot {
    const CInstance* key = nullptr;
    int32_t pos = -1;
  };
  Slot& Probe(const CInstance* key) {
    const size_t mask = slots_.size() - 1;
    size_t i = (reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
    return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.key) Set(slot.key, slot.pos);
    }
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

struct Entry {
  CInstance* instance;
  int64_t left, top, right, bottom;  // as entered into the cells
  bool big;
};

class Grid {
 public:
  bool enabled = true;
  bool valid = false;
  uint64_t changes = 0;
  uint64_t rebuilds = 0;
  uint64_t list_changes = 0;
  std::vector<CInstance*> changed;

  void Invalidate() {
    valid = false;
    changed.clear();
  }

  void Note(CInstance* instance) {
    ++changes;
    if (!valid) return;
    changed.push_back(instance);
    // Boxes moved many times over without a search: cheaper to start afresh.
    if (changed.size() > entries_.size() * 4 + 4096) Invalidate();
  }

  void Query(int64_t l, int64_t t, int64_t r, int64_t b, std::vector<RCandidate>& out, int32_t from,
             int32_t limit) {
    InstanceLists& lists = GetInstanceLists();
    if (!enabled) return Scan(lists, l, t, r, b, out, from, limit);
    Sync(lists);
    const int64_t count = static_cast<int64_t>(entries_.size());
    const int64_t end = limit < 0 ? count : std::min<int64_t>(limit, count);
    if (from >= end) return;
    const int64_t cl = l >> shift_, cr = r >> shift_, ct = t >> shift_, cb = b >> shift_;
    // A wide area holds more cells than instances: walking the list is cheaper.
    const double cells = (static_cast<double>(cr) - cl + 1) * (static_cast<double>(cb) - ct + 1);
    if (!(cells <= static_cast<double>(end - from)))
      return Scan(lists, l, t, r, b, out, from, limit);

    found_.clear();
    if (++stamp_now_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      stamp_now_ = 1;
    }
    auto take = [&](int32_t pos) {
      if (pos < from || pos >= end || stamp_[pos] == stamp_now_) return;
      stamp_[pos] = stamp_now_;
      found_.push_back(pos);
    };
    for (int64_t cx = cl; cx <= cr; ++cx) {
      for (int64_t cy = ct; cy <= cb; ++cy) {
        if (const std::vector<int32_t>* cell = Cell(cx, cy, false)) {
          for (int32_t pos : *cell) take(pos);
        }
      }
    }
    for (int32_t pos : big_) take(pos);
    std::sort(found_.begin(), found_.end());

    const size_t first = out.size();
    for (int32_t pos : found_) {
      CInstance* inst = lists.InstanceAt(pos);
      if (inst != entries_[pos].instance) {
        // The list changed behind the grid's back: start again from the list.
        out.resize(first);
        Invalidate();
        return Scan(lists, l, t, r, b, out, from, limit);
      }
      if (Overlaps(*inst, l, t, r, b)) out.push_back({pos, inst});
    }
  }

 private:
  static uint64_t CellKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }

  // The cell's list of positions: in the dense area when it lies there, else
  // in the map of far cells. Null for a missing far cell unless `create`.
  std::vector<int32_t>* Cell(int64_t cx, int64_t cy, bool create) {
    if (cx >= dense_x_ && cx < dense_x_ + dense_w_ && cy >= dense_y_ && cy < dense_y_ + dense_h_) {
      return &dense_[(cx - dense_x_) * dense_h_ + (cy - dense_y_)];
    }
    if (create) return &far_[CellKey(cx, cy)];
    auto it = far_.find(CellKey(cx, cy));
    return it == far_.end() ? nullptr : &it->second;
  }

  static bool Overlaps(const CInstance& i, int64_t l, int64_t t, int64_t r, int64_t b) {
    return !(i.bbox_right() < l || r < i.bbox_left() || i.bbox_bottom() < t || b < i.bbox_top());
  }

  static void Scan(InstanceLists& lists, int64_t l, int64_t t, int64_t r, int64_t b,
                   std::vector<RCandidate>& out, int32_t from, int32_t limit) {
    int32_t count = lists.InstanceCount();
    if (limit >= 0) count = std::min(count, limit);
    for (int32_t pos = std::max(from, 0); pos < count; ++pos) {
      CInstance* inst = lists.InstanceAt(pos);
      if (inst && Overlaps(*inst, l, t, r, b)) out.push_back({pos, inst});
    }
  }

  void Sync(InstanceLists& lists) {
    const int32_t count = lists.InstanceCount();
    const size_t known = entries_.size();
    if (!valid || &lists != lists_ || count < static_cast<int64_t>(known) ||
        (known > 0 &&
         lists.InstanceAt(static_cast<int32_t>(known) - 1) != entries_.back().instance)) {
      return Rebuild(lists);
    }
    for (int32_t pos = static_cast<int32_t>(known); pos < count; ++pos) {
      Add(pos, lists.InstanceAt(pos));
    }
    for (CInstance* inst : changed) {
      const int32_t pos = index_.Find(inst);
      // An instance the grid does not know (or no longer at its place) moved:
      // the lists changed in a way the grid was not told about.
      if (pos < 0 || lists.InstanceAt(pos) != inst) return Rebuild(lists);
      Update(pos);
    }
    changed.clear();
  }

  void Rebuild(InstanceLists& lists) {
    lists_ = &lists;
    entries_.clear();
    index_.Clear();
    far_.clear();
    big_.clear();
    changed.clear();
    const int32_t count = lists.InstanceCount();
    // Cells about twice as large as the typical box, and a dense area of
    // cells over where the boxes are now, with room around it.
    double total = 0;
    int32_t boxed = 0;
    int64_t l = 0, t = 0, r = -1, b = -1;
    for (int32_t pos = 0; pos < count; ++pos) {
      const CInstance* inst = lists.InstanceAt(pos);
      if (!inst || inst->bbox_left() == CInstance::kNoBox) continue;
      total += std::max<double>(static_cast<double>(inst->bbox_right()) - inst->bbox_left(),
                                static_cast<double>(inst->bbox_bottom()) - inst->bbox_top()) +
               1.0;
      if (boxed++ == 0) {
        l = inst->bbox_left();
        t = inst->bbox_top();
        r = inst->bbox_right();
        b = inst->bbox_bottom();
      }
      l = std::min<int64_t>(l, inst->bbox_left());
      t = std::min<int64_t>(t, inst->bbox_top());
      r = std::max<int64_t>(r, inst->bbox_right());
      b = std::max<int64_t>(b, inst->bbox_bottom());
    }
    const double typical = boxed > 0 ? total / boxed : 32;
    shift_ = 4;
    while (shift_ < 12 && static_cast<double>(int64_t{1} << shift_) < 2 * typical) ++shift_;
    dense_.clear();
    dense_x_ = dense_y_ = 0;
    dense_w_ = dense_h_ = 0;
    if (r >= l && b >= t) {
      const int64_t mx = (r - l) / 4 + 1, my = (b - t) / 4 + 1;
      int64_t x0 = (l - mx) >> shift_, x1 = (r + mx) >> shift_;
      int64_t y0 = (t - my) >> shift_, y1 = (b + my) >> shift_;
      if ((x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxDenseCells) {
        dense_x_ = x0;
        dense_y_ = y0;
        dense_w_ = x1 - x0 + 1;
        dense_h_ = y1 - y0 + 1;
        dense_.resize(static_cast<size_t>(dense_w_ * dense_h_));
      }
    }
    for (int32_t pos = 0; pos < count; ++pos) Add(pos, lists.InstanceAt(pos));
    valid = true;
    ++rebuilds;
  }

  void Add(int32_t pos, CInstance* inst) {
    entries_.push_back({inst, 0, 0, -1, -1, false});
    if (stamp_.size() < entries_.size()) stamp_.resize(entries_.size() * 2, 0);
    if (!inst) return;  // holds no place in any cell; never found
    index_.Set(inst, pos);
    Enter(pos);
  }

  void Update(int32_t pos) {
    Entry& e = entries_[pos];
    const CInstance& i = *e.instance;
    const int64_t l = std::min(i.bbox_left(), i.bbox_right());
    const int64_t r = std::max(i.bbox_left(), i.bbox_right());
    const int64_t t = std::min(i.bbox_top(), i.bbox_bottom());
    const int64_t b = std::max(i.bbox_top(), i.bbox_bottom());
    // Most moves stay within the same cells: only the box is noted.
    if (!e.big && (l >> shift_) == (e.left >> shift_) && (r >> shift_) == (e.right >> shift_) &&
        (t >> shift_) == (e.top >> shift_) && (b >> shift_) == (e.bottom >> shift_)) {
      e.left = l;
      e.right = r;
      e.top = t;
      e.bottom = b;
      return;
    }
    Leave(pos);
    Enter(pos);
  }

  template <typename F>
  void ForCells(const Entry& e, F f) {
    for (int64_t cx = e.left >> shift_; cx <= e.right >> shift_; ++cx) {
      for (int64_t cy = e.top >> shift_; cy <= e.bottom >> shift_; ++cy) f(cx, cy);
    }
  }

  void Enter(int32_t pos) {
    Entry& e = entries_[pos];
    const CInstance& i = *e.instance;
    e.left = std::min(i.bbox_left(), i.bbox_right());
    e.right = std::max(i.bbox_left(), i.bbox_right());
    e.top = std::min(i.bbox_top(), i.bbox_bottom());
    e.bottom = std::max(i.bbox_top(), i.bbox_bottom());
    const int64_t cells = ((e.right >> shift_) - (e.left >> shift_) + 1) *
                          ((e.bottom >> shift_) - (e.top >> shift_) + 1);
    e.big = cells > kMaxCellsPerEntry;
    if (e.big) {
      big_.push_back(pos);
      return;
    }
    ForCells(e, [&](int64_t cx, int64_t cy) { Cell(cx, cy, true)->push_back(pos); });
  }

  void Leave(int32_t pos) {
    Entry& e = entries_[pos];
    auto drop = [pos](std::vector<int32_t>& v) {
      auto it = std::find(v.begin(), v.end(), pos);
      if (it == v.end()) return;
      *it = v.back();
      v.pop_back();
    };
    if (e.big) {
      drop(big_);
      return;
    }
    ForCells(e, [&](int64_t cx, int64_t cy) {
      if (std::vector<int32_t>* cell = Cell(cx, cy, false)) drop(*cell);
    });
  }

  InstanceLists* lists_ = nullptr;
  int shift_ = 5;
  std::vector<Entry> entries_;  // by list position
  PositionIndex index_;
  // Cells of the dense area, column by column, and every other cell.
  std::vector<std::vector<int32_t>> dense_;
  int64_t dense_x_ = 0, dense_y_ = 0, dense_w_ = 0, dense_h_ = 0;
  std::unordered_map<uint64_t, std::vector<int32_t>> far_;
  std::vector<int32_t> big_;
  std::vector<uint32_t> stamp_;
  uint32_t stamp_now_ = 0;
  std::vector<int32_t> found_;
};

Grid& TheGrid() {
  static Grid grid;
  return grid;
}

}  // namespace

void NoteBoundingBoxChange(CInstance* instance) { TheGrid().Note(instance); }
void CollisionListsChanged() {
  ++TheGrid().list_changes;
  TheGrid().Invalidate();
}
uint64_t CollisionListChangeCount() { return TheGrid().list_changes; }
uint64_t BoundingBoxChangeCount() { return TheGrid().changes; }
uint64_t CollisionGridRebuildCount() { return TheGrid().rebuilds; }

void CollisionCandidates(int64_t left, int64_t top, int64_t right, int64_t bottom,
                         std::vector<RCandidate>& out, int32_t from, int32_t limit) {
  TheGrid().Query(left, top, right, bottom, out, from, limit);
}

void SetCollisionGridEnabled(bool enabled) { TheGrid().enabled = enabled; }
bool CollisionGridEnabled() { return TheGrid().enabled; }

}  // namespace lx

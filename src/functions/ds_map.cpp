/*
 * Backs the game's ds_map_* functions with CDS_Map, which keeps pairs sorted by CompareValues in a
 * vector of chunks, each holding parallel key and value vectors. A lookup searches twice, first
 * over chunks by their last key and then inside one chunk, and yields a Pos of chunk and index.
 * Add splits a chunk that reaches kChunkMax, and Delete drops an emptied chunk or folds a small
 * one into the next, so keys.back() stays valid for the searches. size_ counts pairs across all
 * chunks.
 */
#include "functions/ds_map.h"

#include <algorithm>

#include "functions/handler.h"
#include "functions/value_compare.h"

namespace lx {

namespace {
constexpr size_t kChunkMax = 256;  // a full chunk splits in two halves
constexpr size_t kChunkLow = 32;   // a chunk this small joins its neighbour when they fit

template <class V>
auto At(V& v, size_t i) {
  return v.begin() + static_cast<std::ptrdiff_t>(i);
}
}  // namespace

// The chunks whose last key is below key form a prefix, and the first chunk after it holds the
// first key not below key; chunks [1,3] and [5,7] with key 4 give chunk 1, index 0.
CDS_Map::Pos CDS_Map::LowerBound(const RValue& key) const {
  auto c = std::partition_point(chunks_.begin(), chunks_.end(), [&](const Chunk& ch) {
    return CompareValues(ch.keys.back(), key) < 0;
  });
  if (c == chunks_.end()) return {chunks_.size(), 0};
  auto k = std::partition_point(c->keys.begin(), c->keys.end(),
                                [&](const RValue& v) { return CompareValues(v, key) < 0; });
  return {static_cast<size_t>(c - chunks_.begin()), static_cast<size_t>(k - c->keys.begin())};
}

// The same search with <=, so it lands after the last equal key: key 5 in [1,3],[5,5,7] gives
// chunk 1, index 2.
CDS_Map::Pos CDS_Map::UpperBound(const RValue& key) const {
  auto c = std::partition_point(chunks_.begin(), chunks_.end(), [&](const Chunk& ch) {
    return CompareValues(ch.keys.back(), key) <= 0;
  });
  if (c == chunks_.end()) return {chunks_.size(), 0};
  auto k = std::partition_point(c->keys.begin(), c->keys.end(),
                                [&](const RValue& v) { return CompareValues(v, key) <= 0; });
  return {static_cast<size_t>(c - chunks_.begin()), static_cast<size_t>(k - c->keys.begin())};
}

const RValue* CDS_Map::KeyAt(Pos p) const {
  // Only the chunk is range-checked; the bound searches keep index inside the chunk whenever the
  // chunk is in range.
  return p.chunk < chunks_.size() ? &chunks_[p.chunk].keys[p.index] : nullptr;
}

bool CDS_Map::EqualAt(Pos p, const RValue& key) const {
  const RValue* k = KeyAt(p);
  return k && CompareValues(*k, key) == 0;
}

void CDS_Map::Add(const RValue& key, const RValue& value) {
  // Inserting at the upper bound puts a new pair after any equal keys, so duplicates keep the
  // order in which they were added.
  Pos p = UpperBound(key);
  if (chunks_.empty()) chunks_.emplace_back();
  // No chunk has a last key above key, so the pair goes at the end of the last chunk; for an empty
  // map that is the chunk just created.
  if (p.chunk == chunks_.size()) p = {chunks_.size() - 1, chunks_.back().keys.size()};
  Chunk& c = chunks_[p.chunk];
  c.keys.insert(At(c.keys, p.index), key);
  c.values.insert(At(c.values, p.index), value);
  ++size_;
  // At kChunkMax (256) pairs, the upper 128 move into a new chunk placed right after this one,
  // which keeps the order.
  if (c.keys.size() >= kChunkMax) {
    size_t half = c.keys.size() / 2;
    Chunk tail;
    tail.keys.assign(std::make_move_iterator(At(c.keys, half)),
                     std::make_move_iterator(c.keys.end()));
    tail.values.assign(std::make_move_iterator(At(c.values, half)),
                       std::make_move_iterator(c.values.end()));
    c.keys.resize(half);
    c.values.resize(half);
    chunks_.insert(At(chunks_, p.chunk + 1), std::move(tail));
  }
}

bool CDS_Map::Replace(const RValue& key, const RValue& value) {
  // LowerBound finds the earliest equal key, so with duplicates only that one changes; EqualAt
  // rejects both the end position and a larger key.
  Pos p = LowerBound(key);
  if (!EqualAt(p, key)) return false;
  chunks_[p.chunk].values[p.index] = value;
  return true;
}

bool CDS_Map::Delete(const RValue& key) {
  Pos p = LowerBound(key);
  if (!EqualAt(p, key)) return false;
  Chunk& c = chunks_[p.chunk];
  c.keys.erase(At(c.keys, p.index));
  c.values.erase(At(c.values, p.index));
  --size_;
  // An emptied chunk has to go, because the searches read keys.back() of every chunk.
  if (c.keys.empty()) {
    chunks_.erase(At(chunks_, p.chunk));
  } else if (c.keys.size() < kChunkLow && p.chunk + 1 < chunks_.size() &&
             c.keys.size() + chunks_[p.chunk + 1].keys.size() < kChunkMax) {
    // A chunk under 32 pairs moves to the front of the next one when the total stays under 256, so
    // 20 and 200 become one chunk of 220 in the same order.
    Chunk& next = chunks_[p.chunk + 1];
    next.keys.insert(next.keys.begin(), std::make_move_iterator(c.keys.begin()),
                     std::make_move_iterator(c.keys.end()));
    next.values.insert(next.values.begin(), std::make_move_iterator(c.values.begin()),
                       std::make_move_iterator(c.values.end()));
    chunks_.erase(At(chunks_, p.chunk));
  }
  return true;
}

const RValue* CDS_Map::FindValue(const RValue& key) const {
  Pos p = LowerBound(key);
  return EqualAt(p, key) ? &chunks_[p.chunk].values[p.index] : nullptr;
}

const RValue* CDS_Map::FindPrevious(const RValue& key) const {
  // The pair just before the lower bound holds the largest key below key; at the start of a chunk
  // it is the last key of the previous chunk.
  Pos p = LowerBound(key);
  if (p.index > 0) return &chunks_[p.chunk].keys[p.index - 1];
  if (p.chunk == 0) return nullptr;
  return &chunks_[p.chunk - 1].keys.back();
}

// UpperBound skips keys equal to key, so the key returned is strictly greater.
const RValue* CDS_Map::FindNext(const RValue& key) const { return KeyAt(UpperBound(key)); }

void CDS_Map::Clear() {
  chunks_.clear();
  size_ = 0;
}

DsTable<CDS_Map>& Maps() {
  static DsTable<CDS_Map> table;
  return table;
}

namespace {

// A missing key or an empty map leaves result as it was.
void Give(RValue& result, const RValue* v) {
  if (v) result = *v;
}

LX_FUNCTION(Create) { result.SetReal(Maps().Create()); }
LX_FUNCTION(Destroy) {
  if (!Maps().Destroy(RoundToInt64(args[0].real()))) ReportMissingDataStructure();
}
LX_FUNCTION(Clear) {
  if (CDS_Map* m = Maps().Find(args[0])) m->Clear();
}
LX_FUNCTION(Size) {
  if (CDS_Map* m = Maps().Find(args[0])) result.SetReal(static_cast<double>(m->size()));
}
LX_FUNCTION(Empty) {
  if (CDS_Map* m = Maps().Find(args[0])) result.SetReal(m->size() == 0 ? 1 : 0);
}
LX_FUNCTION(Add) {
  if (CDS_Map* m = Maps().Find(args[0])) m->Add(args[1], args[2]);
}
LX_FUNCTION(Replace) {
  if (CDS_Map* m = Maps().Find(args[0])) m->Replace(args[1], args[2]);
}
LX_FUNCTION(Delete) {
  if (CDS_Map* m = Maps().Find(args[0])) m->Delete(args[1]);
}
LX_FUNCTION(Exists) {
  if (CDS_Map* m = Maps().Find(args[0])) result.SetReal(m->Exists(args[1]) ? 1 : 0);
}
LX_FUNCTION(FindValue) {
  if (CDS_Map* m = Maps().Find(args[0])) Give(result, m->FindValue(args[1]));
}
LX_FUNCTION(FindPrevious) {
  if (CDS_Map* m = Maps().Find(args[0])) Give(result, m->FindPrevious(args[1]));
}
LX_FUNCTION(FindNext) {
  if (CDS_Map* m = Maps().Find(args[0])) Give(result, m->FindNext(args[1]));
}
LX_FUNCTION(FindFirst) {
  if (CDS_Map* m = Maps().Find(args[0])) Give(result, m->First());
}
LX_FUNCTION(FindLast) {
  if (CDS_Map* m = Maps().Find(args[0])) Give(result, m->Last());
}

}  // namespace

void RegisterMapFunctions() {
  RegisterFunction("ds_map_create", Create, 0);
  RegisterFunction("ds_map_destroy", Destroy, 1);
  RegisterFunction("ds_map_clear", Clear, 1);
  RegisterFunction("ds_map_size", Size, 1);
  RegisterFunction("ds_map_empty", Empty, 1);
  RegisterFunction("ds_map_add", Add, 3);
  RegisterFunction("ds_map_replace", Replace, 3);
  RegisterFunction("ds_map_delete", Delete, 2);
  RegisterFunction("ds_map_exists", Exists, 2);
  RegisterFunction("ds_map_find_value", FindValue, 2);
  RegisterFunction("ds_map_find_previous", FindPrevious, 2);
  RegisterFunction("ds_map_find_next", FindNext, 2);
  RegisterFunction("ds_map_find_first", FindFirst, 1);
  RegisterFunction("ds_map_find_last", FindLast, 1);
}

}  // namespace lx

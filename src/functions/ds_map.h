// Maps from keys to values for game code (ds_map_*): pairs kept in ascending
// key order under the value comparison; a key may occur more than once.
#pragma once

#include <vector>

#include "code/value.h"
#include "functions/ds_table.h"

namespace lx {

class CDS_Map {
 public:
  // Inserts after every key not greater than `key`.
  void Add(const RValue& key, const RValue& value);
  // Sets the value of the first equal key; false when there is none.
  bool Replace(const RValue& key, const RValue& value);
  // Removes the first pair with an equal key; false when there is none.
  bool Delete(const RValue& key);
  bool Exists(const RValue& key) const { return FindValue(key) != nullptr; }
  // The value of the first equal key, or nullptr.
  const RValue* FindValue(const RValue& key) const;
  // The largest key below / smallest key above `key`, or nullptr.
  const RValue* FindPrevious(const RValue& key) const;
  const RValue* FindNext(const RValue& key) const;
  const RValue* First() const { return chunks_.empty() ? nullptr : &chunks_.front().keys.front(); }
  const RValue* Last() const { return chunks_.empty() ? nullptr : &chunks_.back().keys.back(); }
  size_t size() const { return size_; }
  void Clear();

  // Calls f(key, value) for every pair in order.
  template <class F>
  void ForEach(F&& f) const {
    for (const Chunk& c : chunks_) {
      for (size_t i = 0; i < c.keys.size(); ++i) f(c.keys[i], c.values[i]);
    }
  }

 private:
  // The pairs live in a row of short sorted chunks, so that an insertion
  // moves at most a chunk's worth of values. No chunk is empty.
  struct Chunk {
    std::vector<RValue> keys;
    std::vector<RValue> values;
  };
  struct Pos {
    size_t chunk;
    size_t index;
  };
  // First pair whose key is not less than / greater than `key`;
  // {chunks_.size(), 0} when there is none.
  Pos LowerBound(const RValue& key) const;
  Pos UpperBound(const RValue& key) const;
  const RValue* KeyAt(Pos p) const;
  bool EqualAt(Pos p, const RValue& key) const;

  std::vector<Chunk> chunks_;
  size_t size_ = 0;
};

DsTable<CDS_Map>& Maps();
void RegisterMapFunctions();

}  // namespace lx

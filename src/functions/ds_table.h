// Per-kind tables of the containers that game code creates. The id of a
// container is its slot; creating takes the first empty slot, so ids of
// destroyed containers are reused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/value.h"
#include "functions/rounding.h"

namespace lx {

// "Data structure with index does not exist." as a non-fatal error.
void ReportMissingDataStructure();

template <class T>
class DsTable {
 public:
  // A new empty container; returns its id.
  int Create(std::unique_ptr<T> item) {
    while (first_free_ < slots_.size() && slots_[first_free_]) ++first_free_;
    size_t id = first_free_;
    if (id == slots_.size())
      slots_.push_back(std::move(item));
    else
      slots_[id] = std::move(item);
    ++first_free_;
    return static_cast<int>(id);
  }
  int Create() { return Create(std::make_unique<T>()); }

  // The container with this id, or nullptr.
  T* Get(int64_t id) const {
    if (id < 0 || id >= static_cast<int64_t>(slots_.size())) return nullptr;
    return slots_[static_cast<size_t>(id)].get();
  }

  // The container named by a game value (rounded), or nullptr after reporting
  // the missing data structure.
  T* Find(const RValue& id) const {
    T* item = Get(RoundToInt64(id.real()));
    if (!item) ReportMissingDataStructure();
    return item;
  }

  bool Destroy(int64_t id) {
    if (!Get(id)) return false;
    slots_[static_cast<size_t>(id)].reset();
    if (static_cast<size_t>(id) < first_free_) first_free_ = static_cast<size_t>(id);
    return true;
  }

  void DestroyAll() {
    slots_.clear();
    first_free_ = 0;
  }

  // Slots in use or not, for walking every container (saving, debugging).
  size_t slot_count() const { return slots_.size(); }

 private:
  std::vector<std::unique_ptr<T>> slots_;
  size_t first_free_ = 0;  // no empty slot lies below this one
};

}  // namespace lx

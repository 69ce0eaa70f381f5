// ResourceList<T>: the list of one kind of resource. Slots are addressed by
// index and never shift; a slot may be empty (never defined, or deleted), and
// an empty slot's name reads as "<undefined>". The list only grows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/stream.h"

namespace lx {

inline constexpr std::string_view kUndefinedName = "<undefined>";

template <typename T>
class ResourceList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

  bool Exists(int64_t index) const {
    return index >= 0 && index < static_cast<int64_t>(items_.size()) && items_[index] != nullptr;
  }
  T* Get(int64_t index) { return Exists(index) ? items_[index].get() : nullptr; }
  const T* Get(int64_t index) const { return Exists(index) ? items_[index].get() : nullptr; }

  // The slot's name, "<undefined>" when the slot holds nothing.
  std::string Name(int64_t index) const {
    return Exists(index) ? names_[index] : std::string(kUndefinedName);
  }
  // The lowest index of an existing slot with exactly this name, or -1.
  int32_t Find(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] && names_[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
  }

  // Appends a slot (empty when `item` is null) and returns its index.
  int32_t Add(std::string name, std::unique_ptr<T> item) {
    if (!item) name.clear();
    items_.push_back(std::move(item));
    names_.push_back(std::move(name));
    return Count() - 1;
  }
  // Puts `item` into an existing slot, replacing what was there. False when
  // the index is out of range.
  bool Set(int64_t index, std::string name, std::unique_ptr<T> item) {
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) return false;
    if (!item) name.clear();
    items_[index] = std::move(item);
    names_[index] = std::move(name);
    return true;
  }
  // Frees the resource and empties its slot; false when there was none.
  bool Delete(int64_t index) {
    if (!Exists(index)) return false;
    items_[index].reset();
    names_[index].clear();
    return true;
  }
  // Drops the last slot (undoing an Add that failed).
  void RemoveLast() {
    if (items_.empty()) return;
    items_.pop_back();
    names_.pop_back();
  }
  void Clear() {
    items_.clear();
    names_.clear();
  }

  // The resource frame: section version, slot count, then per slot an exists
  // flag and, for an existing slot, its name and the resource's record. False
  // for a wrong version or a record that fails; truncation throws.
  bool ReadSection(CStream& stream, int32_t version) {
    Clear();
    if (stream.ReadInt() != version) return false;
    int32_t count = stream.ReadInt();
    for (int32_t i = 0; i < count; ++i) {
      if (!stream.ReadBool()) {
        Add(std::string(), nullptr);
        continue;
      }
      std::string name = stream.ReadString();
      auto item = std::make_unique<T>();
      if (!item->Read(stream)) return false;
      Add(std::move(name), std::move(item));
    }
    return true;
  }
  void WriteSection(CStream& stream, int32_t version) const {
    stream.WriteInt(version);
    stream.WriteInt(Count());
    for (size_t i = 0; i < items_.size(); ++i) {
      stream.WriteBool(items_[i] != nullptr);
      if (!items_[i]) continue;
      stream.WriteString(names_[i]);
      items_[i]->Write(stream);
    }
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
  std::vector<std::string> names_;
};

}  // namespace lx

// Run-time changes of the resource lists: new slots with generated names,
// duplicates and assignments. Indices never shift; new slots are appended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/resource_list.h"

namespace lx {

class CSprite;

// The name of a slot created at run time: the prefix ("__newsprite",
// "__newbackground", ...) followed by the slot's index.
inline std::string GeneratedName(std::string_view prefix, int32_t index) {
  return std::string(prefix) + std::to_string(index);
}

// Appends a new slot with the generated name holding `item`; its index.
template <typename T>
int32_t AddGenerated(ResourceList<T>& list, std::string_view prefix, std::unique_ptr<T> item) {
  return list.Add(GeneratedName(prefix, list.Count()), std::move(item));
}

// A new slot holding a copy of `source`; -1 when the source does not exist.
template <typename T>
int32_t DuplicateResource(ResourceList<T>& list, std::string_view prefix, int64_t source) {
  const T* from = list.Get(source);
  if (!from) return -1;
  auto copy = std::make_unique<T>();
  copy->CopyFrom(*from);
  return AddGenerated(list, prefix, std::move(copy));
}

// Makes the target a copy of the source, creating the target's object (and
// naming the slot) when the slot is empty. False unless the source exists
// and the target index lies inside the list.
template <typename T>
bool AssignResource(ResourceList<T>& list, std::string_view prefix, int64_t target,
                    int64_t source) {
  const T* from = list.Get(source);
  if (!from || target < 0 || target >= list.Count()) return false;
  if (T* to = list.Get(target)) {
    to->CopyFrom(*from);
    return true;
  }
  auto copy = std::make_unique<T>();
  copy->CopyFrom(*from);
  return list.Set(target, GeneratedName(prefix, static_cast<int32_t>(target)), std::move(copy));
}

inline constexpr std::string_view kNewSpritePrefix = "__newsprite";
inline constexpr std::string_view kNewBackgroundPrefix = "__newbackground";
inline constexpr std::string_view kNewObjectPrefix = "__newobject";

// Appends an empty sprite; its index.
int32_t CreateEmptySprite(ResourceList<CSprite>& sprites);

// Computes every sprite's box and masks after loading.
void PrepareSprites(ResourceList<CSprite>& sprites);

}  // namespace lx

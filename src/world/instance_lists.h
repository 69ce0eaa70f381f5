// The room's instance lists as event dispatch walks them. The room
// implements this and installs itself; without a room every list is empty.
//
// Lists are addressed by position so that a walk can take a list's length
// at its start: instances appended meanwhile are not visited in that pass,
// and the ones visited stay valid (instances are freed only by the purge
// between phases).
#pragma once

#include <cstdint>

namespace lx {

class CInstance;

class InstanceLists {
 public:
  virtual ~InstanceLists() = default;
  // The active instances, in list order.
  virtual int32_t InstanceCount() = 0;
  virtual CInstance* InstanceAt(int32_t position) = 0;
  // The active instances of exactly this object, in list order.
  virtual int32_t ObjectInstanceCount(int32_t object) = 0;
  virtual CInstance* ObjectInstanceAt(int32_t object, int32_t position) = 0;
  // The active instances of this object or of objects that have it as an
  // ancestor, in list order.
  virtual int32_t FamilyInstanceCount(int32_t object) = 0;
  virtual CInstance* FamilyInstanceAt(int32_t object, int32_t position) = 0;
};

InstanceLists& GetInstanceLists();
// nullptr: no room, every list empty.
void SetInstanceLists(InstanceLists* lists);

}  // namespace lx

/*
 * Reads and writes a time line as a version, a moment count, and each moment's step and event.
 * Read clears the moments first, so a failed read leaves none or only those read so far.
 */
#include "world/timeline.h"

#include <algorithm>

#include "data/stream.h"

namespace lx {

bool CTimeLine::Read(CStream& s) {
  moments.clear();
  if (s.ReadInt() != kVersion) return false;
  int32_t count = s.ReadInt();
  for (int32_t i = 0; i < count; ++i) {
    RMoment moment;
    moment.step = s.ReadInt();
    if (!moment.event.Read(s)) return false;
    moments.push_back(std::move(moment));
  }
  // The sort is stable, so equal steps keep their file order. The lookups in timeline_moments.cpp
  // need ascending steps.
  std::stable_sort(moments.begin(), moments.end(),
                   [](const RMoment& a, const RMoment& b) { return a.step < b.step; });
  return true;
}

void CTimeLine::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(static_cast<int32_t>(moments.size()));
  for (const RMoment& moment : moments) {
    s.WriteInt(moment.step);
    moment.event.Write(s);
  }
}

}  // namespace lx

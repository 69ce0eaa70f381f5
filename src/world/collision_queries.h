// Searches over the room's instances by the collision tests: the instance
// selector, placement tests (place free, empty, meeting) and the query
// functions behind collision_point, instance_position, instance_nearest and
// the rest.
//
// A selector is read as: -3 every active instance; 0..99999 the instances of
// that object and of its descendants; 100000 and above the first active
// instance with that id; anything else (including -1 and -2, which callers
// translate where a function says so) no instance. Instances marked deleted
// are skipped everywhere.
#pragma once

#include <cstdint>
#include <functional>

#include "world/instance.h"

namespace lx {

constexpr int64_t kSelectorAll = -3;
constexpr int32_t kNoone = -4;

// The first active instance of the room's list with this id that is not
// marked deleted. An instance changed into another object keeps its id while
// the old one waits for the purge, so the id names the live one.
CInstance* FindInstanceById(int64_t id);
// The id of a found instance, or noone (-4).
inline double IdOrNoone(const CInstance* inst) { return inst ? inst->id : kNoone; }

// Placement tests: the instance is moved to (x, y) through the position
// setter, tested against the others (precisely) and moved back.
bool PlaceFree(CInstance& self, double x, double y);   // no solid instance
bool PlaceEmpty(CInstance& self, double x, double y);  // no instance at all
// The first instance of the selector meeting self at (x, y); never self.
CInstance* FindMeeting(CInstance& self, int64_t selector, double x, double y);

// The first instance of the selector, not `notme` when given, whose shape
// meets the point, rectangle, ellipse or line (`precise` as the tests take
// it); nullptr when none does.
CInstance* FindAtPoint(int64_t selector, double x, double y, bool precise, const CInstance* notme);
CInstance* FindInRectangle(int64_t selector, double x1, double y1, double x2, double y2,
                           bool precise, const CInstance* notme);
CInstance* FindInEllipse(int64_t selector, double x1, double y1, double x2, double y2, bool precise,
                         const CInstance* notme);
CInstance* FindOnLine(int64_t selector, double x1, double y1, double x2, double y2, bool precise,
                      const CInstance* notme);

// Over every instance or an object's instances only (ids find nothing); ties
// go to the earlier instance in the list.
CInstance* FindNearest(int64_t selector, double x, double y);
CInstance* FindFurthest(int64_t selector, double x, double y);
// The instances a selector names that are not deleted: how many, and the
// n-th (from 0). `self` and `other` are the running event's instances for
// the selectors -1 and -2.
int32_t CountInstances(int64_t selector, CInstance* self, CInstance* other);
CInstance* NthInstance(int64_t selector, int64_t n);

// Visits, in list order, every active instance (selector -3) or the
// instances of an object's family (deleted ones too); nothing for other
// selectors.
void VisitSelector(int64_t selector, const std::function<void(CInstance*)>& visit);

// The box-to-box distance between two instances.
double BoxDistance(const CInstance& a, const CInstance& b);

}  // namespace lx

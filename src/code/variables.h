// Variables of game code: the variable record and list, the two id spaces
// (built-in variables and user variable names), array element addressing and
// the access to variables through an instance or a target number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code/value.h"

namespace lx {

class CInstance;
class CStream;

// Ids below this are built-in variables when read through an instance.
constexpr int kBuiltinIdLimit = 10000;
// User variable names are numbered from here.
constexpr int kFirstUserVariableId = 100000;
constexpr int kMaxBuiltinVariables = 500;
// Each array index is 0 to 31999; a[i, j] has the combined index i * 32000 + j.
constexpr int kArrayDimension = 32000;
// Format version of the stream form of a variable list.
constexpr int kVariableListVersion = 440;

struct RVariable {
  int32_t name_id = 0;
  RValue value;                           // the plain value, also element 0
  std::vector<std::vector<RValue>> rows;  // row r, column c: index r * 32000 + c
};

class CVariableList {
 public:
  void Clear() { vars_.clear(); }
  // Deep copy of `other`, in the same order.
  void CopyFrom(const CVariableList& other) { vars_ = other.vars_; }

  // Stores `value` at the combined index, creating the variable and growing
  // its array as needed. A negative index stores nothing.
  void Set(int name_id, int index, const RValue& value);
  void Set(int name_id, int index, RValue&& value);
  // Copies the element into `out`; false when the variable or the element
  // does not exist, unless uninitialised variables read as 0.
  bool Get(int name_id, int index, RValue& out) const;

  // The variable with that id, searched from the last to the first.
  RVariable* Find(int name_id) {
    for (size_t i = vars_.size(); i-- > 0;) {
      if (vars_[i].name_id == name_id) return &vars_[i];
    }
    return nullptr;
  }
  const RVariable* Find(int name_id) const {
    return const_cast<CVariableList*>(this)->Find(name_id);
  }
  // As Find, trying the position in `hint` first and leaving the found
  // position there: a code site that reads one variable over and over pays
  // for the search once.
  RVariable* Find(int name_id, int32_t& hint) {
    // (Positions compared as pointers: no division by the record size.)
    if (hint >= 0 && vars_.begin() + hint < vars_.end() && vars_[hint].name_id == name_id) {
      return &vars_[hint];
    }
    for (size_t i = vars_.size(); i-- > 0;) {
      if (vars_[i].name_id == name_id) {
        hint = static_cast<int32_t>(i);
        return &vars_[i];
      }
    }
    return nullptr;
  }
  // The variable, appended (plain value 0, no array) when absent.
  RVariable& FindOrAdd(int name_id, int32_t& hint) {
    if (RVariable* v = Find(name_id, hint)) return *v;
    hint = static_cast<int32_t>(vars_.size());
    vars_.push_back(RVariable{name_id, RValue(), {}});
    return vars_.back();
  }

  size_t size() const { return vars_.size(); }
  const RVariable& at(size_t i) const { return vars_[i]; }

  // The stream form used by saved games.
  void Save(CStream& stream) const;
  // Clears, then reads; a wrong version leaves the list empty. A stream that
  // runs out throws its read error.
  void Load(CStream& stream);

 private:
  std::vector<RVariable> vars_;
};

// The element at a combined index of a variable, or nullptr when it does not
// exist (index 0 is the plain value).
const RValue* ElementOf(const RVariable& var, int index);
// The element, created (with the array grown) when missing; nullptr for a
// negative index.
RValue* MakeElement(RVariable& var, int index);

// The game setting that makes reads of missing variables give the real 0.
void SetUninitialisedAreZero(bool on);
bool UninitialisedAreZero();

// ---- Variable names --------------------------------------------------------

// Id of a user variable name, added to the table when new.
int FindOrAddVariableName(std::string_view name);
// Index of the built-in variable with exactly this name, or -1.
int FindBuiltinVariable(std::string_view name);
// The built-in variable of that name, else the user variable (added if new).
int LookupVariable(std::string_view name);
// The name of a variable id, for messages.
std::string VariableIdName(int id);

// ---- Built-in variables ----------------------------------------------------

// Getters and setters receive the instance (ignored by global variables) and
// the combined array index.
using BuiltinGetter = bool (*)(CInstance* instance, int index, RValue& out);
using BuiltinSetter = bool (*)(CInstance* instance, int index, const RValue& value);

struct BuiltinVariable {
  std::string name;
  BuiltinGetter get = nullptr;
  BuiltinSetter set = nullptr;
  bool writable = false;
};

// Appends an entry and returns its index; a 501st entry is refused with a
// message box and gives -1.
int RegisterBuiltinVariable(std::string_view name, BuiltinGetter getter, BuiltinSetter setter,
                            bool writable);
// The entry, or nullptr for an index outside the registry.
const BuiltinVariable* GetBuiltinVariable(int index);
int BuiltinVariableCount();

// ---- Access through an instance or a target number -------------------------

bool GetInstanceVariable(CInstance* instance, int id, int index, RValue& out);
bool SetInstanceVariable(CInstance* instance, int id, int index, const RValue& value);
// Reads from the one instance the target designates: -3 all, an object
// index, or an instance id.
bool GetTargetVariable(int target, int id, int index, RValue& out);
// Writes to every instance the target designates; true when nothing was
// written, false for a negative target other than -3.
bool SetTargetVariable(int target, int id, int index, const RValue& value);

// The game's global variables.
CVariableList& GlobalVariables();

}  // namespace lx

/*
 * Stores game-code variables and resolves their names and targets. Each CVariableList holds
 * records with a plain value and optional array rows; ids below kBuiltinIdLimit name registry
 * entries, and ids from kFirstUserVariableId up name user variables. User names are only ever
 * added to their table, so an id once given keeps meaning the same name. Built-in entries go into
 * a vector whose capacity is reserved up front, which keeps pointers to entries valid. Reads of
 * missing variables fail unless the uninitialised-are-zero setting turns them into 0, and lists
 * are saved as a versioned stream of name ids, values and rows.
 */
#include "code/variables.h"

#include <unordered_map>

#include "code/world_access.h"
#include "data/stream.h"
#include "platform/platform.h"
#include "world/instance.h"

namespace lx {

namespace {

bool g_uninitialised_are_zero = false;

struct NameTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> index;  // name -> position in `names`
};
NameTable& Names() {
  static NameTable table;
  return table;
}

// Name -> first built-in variable with that name.
std::unordered_map<std::string, int>& BuiltinIndex() {
  // A name registered twice keeps its first index, because emplace does not overwrite an existing
  // key.
  static std::unordered_map<std::string, int> index;
  return index;
}

std::vector<BuiltinVariable>& Builtins() {
  static std::vector<BuiltinVariable> entries = [] {
    std::vector<BuiltinVariable> v;
    v.reserve(kMaxBuiltinVariables);  // entries never move once handed out
    return v;
  }();
  return entries;
}

// The common end of every failed read: with the setting on, the read succeeds with the real 0.
bool Missing(RValue& out) {
  if (!g_uninitialised_are_zero) return false;
  out.SetReal(0);
  return true;
}

// Both the real and the text are always written; a real writes "" as its text and a string writes
// 0 as its real.
void WriteValue(CStream& s, const RValue& v) {
  s.WriteInt(v.kind());
  s.WriteReal(v.real());
  s.WriteString(v.text());
}

RValue ReadValue(CStream& s) {
  int32_t kind = s.ReadInt();
  double real = s.ReadReal();
  std::string text = s.ReadString();
  // Any kind other than kString loads as a real.
  if (kind == kString) return RValue(text);
  return RValue(real);
}

}  // namespace

const RValue* ElementOf(const RVariable& var, int index) {
  if (index == 0) return &var.value;
  if (index < 0) return nullptr;
  // Example: index 64005 is row 2, column 5.
  size_t r = static_cast<size_t>(index / kArrayDimension);
  size_t c = static_cast<size_t>(index % kArrayDimension);
  // Rows can differ in length; a column past the end of its row does not exist, so the result is
  // nullptr.
  if (r >= var.rows.size() || c >= var.rows[r].size()) return nullptr;
  return &var.rows[r][c];
}

RValue* MakeElement(RVariable& var, int index) {
  if (index == 0) return &var.value;
  if (index < 0) return nullptr;
  size_t r = static_cast<size_t>(index / kArrayDimension);
  size_t c = static_cast<size_t>(index % kArrayDimension);
  // Rows and columns grow just far enough: writing index 32003 to a variable with no array makes
  // row 0 empty and row 1 four values long.
  if (r >= var.rows.size()) var.rows.resize(r + 1);
  std::vector<RValue>& row = var.rows[r];
  if (c >= row.size()) row.resize(c + 1);
  return &row[c];
}

void CVariableList::Set(int name_id, int index, const RValue& value) {
  // With the hint at -1, every Set searches from the last variable backwards.
  int32_t hint = -1;
  if (RValue* e = MakeElement(FindOrAdd(name_id, hint), index)) *e = value;
}

void CVariableList::Set(int name_id, int index, RValue&& value) {
  int32_t hint = -1;
  if (RValue* e = MakeElement(FindOrAdd(name_id, hint), index)) *e = std::move(value);
}

bool CVariableList::Get(int name_id, int index, RValue& out) const {
  const RVariable* v = Find(name_id);
  const RValue* e = v ? ElementOf(*v, index) : nullptr;
  if (!e) return Missing(out);
  out = *e;
  return true;
}

void CVariableList::Save(CStream& s) const {
  s.WriteInt(kVariableListVersion);
  s.WriteInt(static_cast<int32_t>(vars_.size()));
  for (const RVariable& v : vars_) {
    s.WriteInt(v.name_id);
    WriteValue(s, v.value);
    s.WriteInt(static_cast<int32_t>(v.rows.size()));
    for (const auto& row : v.rows) {
      s.WriteInt(static_cast<int32_t>(row.size()));
      for (const RValue& e : row) WriteValue(s, e);
    }
  }
}

void CVariableList::Load(CStream& s) {
  // Clearing first means that neither a wrong version nor a read error partway through leaves old
  // variables behind.
  Clear();
  if (s.ReadInt() != kVariableListVersion) return;
  // Counts are not trusted for reserving: the stream fails as soon as the
  // data runs out, so a forged count cannot make us allocate much.
  int32_t count = s.ReadInt();
  // A negative count reads nothing.
  for (int32_t i = 0; i < count; ++i) {
    RVariable v;
    v.name_id = s.ReadInt();
    v.value = ReadValue(s);
    // No array can have more rows or columns than an index can address: a
    // larger count is damage, and would cost memory out of all proportion
    // to the data behind it.
    int32_t rows = s.ReadInt();
    if (rows > kArrayDimension) throw StreamReadError("variable array has too many rows");
    for (int32_t r = 0; r < rows; ++r) {
      v.rows.emplace_back();
      int32_t n = s.ReadInt();
      if (n > kArrayDimension) throw StreamReadError("variable array row is too long");
      for (int32_t c = 0; c < n; ++c) v.rows.back().push_back(ReadValue(s));
    }
    vars_.push_back(std::move(v));
  }
}

void SetUninitialisedAreZero(bool on) { g_uninitialised_are_zero = on; }
bool UninitialisedAreZero() { return g_uninitialised_are_zero; }

// Ids are kFirstUserVariableId plus the name's position: the first new name gets 100000, the next
// one 100001.
int FindOrAddVariableName(std::string_view name) {
  NameTable& t = Names();
  std::string key(name);
  auto it = t.index.find(key);
  if (it != t.index.end()) return kFirstUserVariableId + it->second;
  int pos = static_cast<int>(t.names.size());
  t.names.push_back(key);
  t.index.emplace(std::move(key), pos);
  return kFirstUserVariableId + pos;
}

int FindBuiltinVariable(std::string_view name) {
  // An exact, case-sensitive match through the hash map.
  auto it = BuiltinIndex().find(std::string(name));
  return it == BuiltinIndex().end() ? -1 : it->second;
}

int LookupVariable(std::string_view name) {
  int b = FindBuiltinVariable(name);
  // Built-in names take precedence, so they never enter the user name table through this function.
  return b >= 0 ? b : FindOrAddVariableName(name);
}

std::string VariableIdName(int id) {
  // Ids below the user base are taken as registry indices; one past the registry size gives
  // "<unknown built-in variable>".
  if (id < kFirstUserVariableId) {
    const BuiltinVariable* b = GetBuiltinVariable(id);
    return b ? b->name : "<unknown built-in variable>";
  }
  const NameTable& t = Names();
  size_t pos = static_cast<size_t>(id - kFirstUserVariableId);
  return pos < t.names.size() ? t.names[pos] : "<unknown variable>";
}

int RegisterBuiltinVariable(std::string_view name, BuiltinGetter getter, BuiltinSetter setter,
                            bool writable) {
  auto& b = Builtins();
  // The limit equals the capacity reserved in Builtins, so refusing here keeps the vector from
  // reallocating and the entry pointers valid.
  if (b.size() >= kMaxBuiltinVariables) {
    platform::MessageRequest box;
    box.text = "INTERNAL ERROR: Adding too many variables";
    box.icon = platform::MessageIcon::Error;
    platform::GetDialogs().ShowMessage(box);
    return -1;
  }
  // Only the first 64 characters are kept, and lookups must match this shortened key.
  std::string key(name.substr(0, 64));
  BuiltinIndex().emplace(key, static_cast<int>(b.size()));
  b.push_back({std::move(key), getter, setter, writable});
  return static_cast<int>(b.size()) - 1;
}

const BuiltinVariable* GetBuiltinVariable(int index) {
  const auto& b = Builtins();
  if (index < 0 || index >= static_cast<int>(b.size())) return nullptr;
  return &b[index];
}

int BuiltinVariableCount() { return static_cast<int>(Builtins().size()); }

bool GetInstanceVariable(CInstance* instance, int id, int index, RValue& out) {
  // Below kBuiltinIdLimit the id is a registry index, and an entry without a getter reads as a
  // failure; other ids go to the instance's own list.
  if (id < kBuiltinIdLimit) {
    const BuiltinVariable* b = GetBuiltinVariable(id);
    return b && b->get && b->get(instance, index, out);
  }
  return instance->variables.Get(id, index, out);
}

bool SetInstanceVariable(CInstance* instance, int id, int index, const RValue& value) {
  if (id < kBuiltinIdLimit) {
    const BuiltinVariable* b = GetBuiltinVariable(id);
    // Read-only entries and entries without a setter refuse the write.
    return b && b->writable && b->set && b->set(instance, index, value);
  }
  instance->variables.Set(id, index, value);
  return true;
}

bool GetTargetVariable(int target, int id, int index, RValue& out) {
  CInstance* inst = nullptr;
  // From kFirstInstanceId up the number names one instance; below it, a non-negative number is an
  // object index and -3 means all.
  if (target >= kFirstInstanceId) {
    inst = World().FindInstance(target);
  } else if (target >= 0 || target == -3) {
    // For an object index or -3, the instance read is the one FirstInstance returns.
    inst = World().FirstInstance(target);
  }
  return inst && GetInstanceVariable(inst, id, index, out);
}

bool SetTargetVariable(int target, int id, int index, const RValue& value) {
  if (target >= kFirstInstanceId) {
    CInstance* inst = World().FindInstance(target);
    // A missing instance counts as success, since there is nothing to write.
    return !inst || SetInstanceVariable(inst, id, index, value);
  }
  if (target < 0 && target != -3) return false;
  std::vector<CInstance*> list;
  World().CollectInstances(target, list);
  bool ok = true;
  for (CInstance* inst : list) {
    // Deleted instances are skipped; ok holds the result of the last write made and stays true
    // when none is made.
    if (!inst->deleted) ok = SetInstanceVariable(inst, id, index, value);
  }
  return ok;
}

CVariableList& GlobalVariables() {
  static CVariableList globals;
  return globals;
}

}  // namespace lx

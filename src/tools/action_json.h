// Actions in project files. An action is a JSON object that starts from the
// template of its kind ("code", "variable", "repeat", "begin_block", ...), so
// a code action is just {"code": "x += 1;"}; any field of the record can be
// given to change the rest. An action list is a JSON list of actions, or a
// string that is the code of one code action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "code/action.h"
#include "tools/json_access.h"
#include "world/object.h"

namespace lx {

// The action a kind starts from.
CAction ActionTemplate(int32_t kind);
// A plain code action holding `code`.
std::unique_ptr<CAction> MakeCodeAction(const std::string& code);
// The code of `action` when it is exactly a plain code action.
std::optional<std::string> PlainCodeOf(const CAction& action);
// Whether two actions are stored as the same bytes.
bool SameAction(const CAction& a, const CAction& b);

struct ActionReadContext {
  // The index of the object with this name, or -1.
  std::function<int32_t(std::string_view)> object_index;
  // The text of a code file named in "file" (relative to the resource's
  // folder); throws ProjectError when it cannot be had. Unset: "file" is not
  // allowed.
  std::function<std::string(const JsonRef& where, const std::string& path)> read_code_file;
  // Told where each text of the action being read comes from: `slot` 0 to 7
  // an argument text, CAction::kMaxArguments the code of an action defined
  // by code; `where` is the string, or the "file" field that named a code
  // file. Optional.
  std::function<void(int slot, const JsonRef& where)> on_text;
};

std::unique_ptr<CAction> ReadAction(const JsonRef& value, const ActionReadContext& context);
// A list of actions, or a string: one code action.
void ReadActionList(const JsonRef& value, const ActionReadContext& context, CEvent& event);

struct ActionWriteContext {
  // The name to write for an object index, or nothing (the number is
  // written).
  std::function<std::optional<std::string>(int32_t)> object_name;
  // Stores the code of a code action in a file and returns the path to put
  // in "file". Unset: code stays in the JSON.
  std::function<std::string(const std::string& code)> store_code;
};

// The shortest JSON that reads back as exactly `action`.
Json WriteAction(const CAction& action, const ActionWriteContext& context);
Json WriteActionList(const CEvent& event, const ActionWriteContext& context);

}  // namespace lx

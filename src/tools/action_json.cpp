/*
 * Converts CAction records to and from JSON. Reading starts from ActionTemplate of the kind, taken
 * from "kind" or implied by "code" or "file", then applies the kind's short fields and any
 * explicit field on top. Writing builds the smallest object, holding only fields that differ from
 * the template or from what the reader would infer. It reads that object back and compares bytes
 * with SameAction, and writes every field when the two differ. Kind and execution numbers, and the
 * "self"/"other"/object-name targets, are written as names wherever a name exists; context
 * callbacks look up object names, read or store code files and report where each text came from.
 */
#include "tools/action_json.h"

#include <algorithm>
#include <array>

#include "data/stream.h"

namespace lx {

namespace {

// A name's position is the number it reads as and is written for, so "code" is 7 and "nothing" is
// 0.
constexpr std::array<std::string_view, 8> kKindNames = {
    "normal", "begin_block", "end_block", "else", "exit", "repeat", "variable", "code"};
constexpr std::array<std::string_view, 3> kExecuteNames = {"nothing", "function", "code"};

// How many argument texts the short fields of a kind fill.
int ShorthandSlots(int32_t kind) {
  // Code and repeat fill one text through "code" or "times", variable fills two through "variable"
  // and "value"; other kinds have none.
  switch (kind) {
    case kActionCode:
    case kActionRepeat:
      return 1;
    case kActionVariable:
      return 2;
    default:
      return 0;
  }
}

// A string must match a name exactly and gives its position, e.g. "else" gives 3; an unknown
// string fails, and any non-string is read as a plain integer.
int32_t ReadNamedInt(const JsonRef& ref, const std::string_view* names, size_t count) {
  if (ref.IsString()) {
    std::string text = ref.Text();
    for (size_t i = 0; i < count; ++i) {
      if (names[i] == text) return static_cast<int32_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
    // The message lists every name, e.g. "nothing, function, code".
    ref.Fail("\"" + text + "\" is not one of " + known + " (or a whole number)");
  }
  return ref.Int();
}

// Numbers outside the name table are written as numbers, so they read back unchanged.
Json NamedInt(int32_t value, const std::string_view* names, size_t count) {
  if (value >= 0 && static_cast<size_t>(value) < count) return Json(std::string(names[value]));
  return Json(value);
}

// Execution type implied when a normal action does not say.
int32_t InferredExecution(const CAction& a) {
  // A function name wins over code; with neither, the normal template's execution type is used.
  if (!a.function_name.empty()) return kExecuteFunction;
  if (!a.code.empty()) return kExecuteCode;
  return ActionTemplate(kActionNormal).execution_type;
}

// An object whose name is "self" or "other" is written as its number, since reading that name back
// would give -1 or -2.
Json TargetValue(int32_t target, const ActionWriteContext& context) {
  if (target == -1) return "self";
  if (target == -2) return "other";
  if (target >= 0 && context.object_name) {
    if (auto name = context.object_name(target)) {
      if (*name != "self" && *name != "other") return *name;
    }
  }
  return target;
}

// A name with no lookup, or one the lookup cannot find, fails; numbers pass through unchecked.
int32_t ReadTarget(const JsonRef& ref, const ActionReadContext& context) {
  if (ref.IsString()) {
    std::string name = ref.Text();
    if (name == "self") return -1;
    if (name == "other") return -2;
    int32_t index = context.object_index ? context.object_index(name) : -1;
    if (index < 0) ref.Fail("there is no object named \"" + name + "\"");
    return index;
  }
  return ref.Int();
}

// Every field written out; reads back exactly whatever the values.
Json FullAction(const CAction& a, const ActionWriteContext& context) {
  // The fallback when the short form does not read back: every field is present, so nothing
  // depends on template or inference.
  Json j = Json::object();
  j["kind"] = NamedInt(a.kind, kKindNames.data(), kKindNames.size());
  j["library"] = a.library_id;
  j["id"] = a.action_id;
  j["function"] = TextValue(a.function_name);
  j["execute"] = NamedInt(a.execution_type, kExecuteNames.data(), kExecuteNames.size());
  j["execute_code"] = TextValue(a.code);
  Json texts = Json::array();
  for (const std::string& t : a.argument_texts) texts.push_back(TextValue(t));
  j["arguments"] = texts;
  j["argument_count"] = a.argument_count;
  j["argument_kinds"] = a.argument_kinds;
  j["applies_to"] = TargetValue(a.applies_to, context);
  j["relative"] = a.relative;
  j["not"] = a.is_not;
  j["question"] = a.is_question;
  j["relative_allowed"] = a.may_be_relative;
  j["applies_to_allowed"] = a.may_apply_to_others;
  return j;
}

Json MinimalAction(const CAction& a, const ActionWriteContext& context) {
  // A field is written only when it differs from the kind's template t.
  const CAction t = ActionTemplate(a.kind);
  Json j = Json::object();
  if (a.kind != kActionNormal) j["kind"] = NamedInt(a.kind, kKindNames.data(), kKindNames.size());
  if (a.library_id != t.library_id) j["library"] = a.library_id;
  if (a.action_id != t.action_id) j["id"] = a.action_id;
  if (a.function_name != t.function_name) j["function"] = TextValue(a.function_name);
  // Normal actions are compared with what ReadAction would infer, other kinds with the template,
  // matching the reader, which infers only for normal actions.
  int32_t implied = a.kind == kActionNormal ? InferredExecution(a) : t.execution_type;
  if (a.execution_type != implied) {
    j["execute"] = NamedInt(a.execution_type, kExecuteNames.data(), kExecuteNames.size());
  }
  if (a.code != t.code) j["execute_code"] = TextValue(a.code);

  const int slots = ShorthandSlots(a.kind);
  // last is the index of the last non-empty argument text, or -1.
  int last = -1;
  for (int i = 0; i < CAction::kMaxArguments; ++i) {
    if (!a.argument_texts[i].empty()) last = i;
  }
  // The short fields are used only when every non-empty text fits the kind's slots and the count
  // is the template's; e.g. a variable action with texts "x" and "1" gives
  // {"kind":"variable","variable":"x","value":"1"}.
  if (slots > 0 && last < slots && a.argument_count == t.argument_count) {
    if (a.kind == kActionCode) j["code"] = TextValue(a.argument_texts[0]);
    if (a.kind == kActionRepeat) j["times"] = TextValue(a.argument_texts[0]);
    if (a.kind == kActionVariable) {
      j["variable"] = TextValue(a.argument_texts[0]);
      j["value"] = TextValue(a.argument_texts[1]);
    }
  } else {
    // The list covers both the last non-empty text and the count clamped to 0..8; count 3 with
    // only text 0 set gives three entries and no count field.
    int length = std::max(last + 1, std::clamp(a.argument_count, 0, CAction::kMaxArguments));
    // Nothing is written when there are no texts and the count matches the template.
    if (length > 0 || a.argument_count != t.argument_count) {
      Json texts = Json::array();
      for (int i = 0; i < length; ++i) texts.push_back(TextValue(a.argument_texts[i]));
      j["arguments"] = texts;
      // E.g. count 0 with a text at index 1 gives a two-entry list plus "argument_count": 0.
      if (a.argument_count != length) j["argument_count"] = a.argument_count;
    }
  }
  if (a.argument_kinds != t.argument_kinds) {
    // Trailing zero kinds are cut, since the reader zeroes all kinds before filling the listed
    // ones.
    int kinds_last = -1;
    for (int i = 0; i < CAction::kMaxArguments; ++i) {
      if (a.argument_kinds[i] != 0) kinds_last = i;
    }
    j["argument_kinds"] =
        std::vector<int32_t>(a.argument_kinds.begin(), a.argument_kinds.begin() + kinds_last + 1);
  }
  if (a.applies_to != t.applies_to) j["applies_to"] = TargetValue(a.applies_to, context);
  if (a.relative != t.relative) j["relative"] = a.relative;
  if (a.is_not != t.is_not) j["not"] = a.is_not;
  if (a.is_question != t.is_question) j["question"] = a.is_question;
  if (a.may_be_relative != t.may_be_relative) j["relative_allowed"] = a.may_be_relative;
  if (a.may_apply_to_others != t.may_apply_to_others) {
    j["applies_to_allowed"] = a.may_apply_to_others;
  }
  return j;
}

// Reads j back with a lookup that knows only the name of this action's own target and compares
// bytes; any exception from the read counts as not reading back.
bool ReadsBackAs(const Json& j, const CAction& a, const ActionWriteContext& context) {
  ActionReadContext read;
  read.object_index = [&](std::string_view name) -> int32_t {
    // Only names the writer itself put there can come back.
    for (int32_t i : {a.applies_to}) {
      if (i >= 0 && context.object_name) {
        auto n = context.object_name(i);
        if (n && *n == name) return i;
      }
    }
    return -1;
  };
  try {
    auto back = ReadAction(JsonRef(j, "", ""), read);
    return SameAction(*back, a);
  } catch (const std::exception&) {
    return false;
  }
}

// The callback is optional; without it texts are not reported.
void TellText(const ActionReadContext& context, int slot, const JsonRef& where) {
  if (context.on_text) context.on_text(slot, where);
}

}  // namespace

// Kinds without a case, normal among them, keep the default-constructed record with only kind set.
CAction ActionTemplate(int32_t kind) {
  CAction a;
  a.kind = kind;
  switch (kind) {
    case kActionBeginBlock:
      a.library_id = 1;
      a.action_id = 422;
      break;
    case kActionEndBlock:
      a.library_id = 1;
      a.action_id = 424;
      break;
    case kActionElse:
      a.library_id = 1;
      a.action_id = 421;
      break;
    case kActionExit:
      a.library_id = 1;
      a.action_id = 425;
      break;
    case kActionRepeat:
      a.library_id = 1;
      a.action_id = 423;
      a.argument_count = 1;
      break;
    case kActionVariable:
      a.library_id = 1;
      a.action_id = 611;
      a.may_be_relative = true;
      a.may_apply_to_others = true;
      a.execution_type = kExecuteCode;
      a.argument_count = 2;
      a.argument_kinds[0] = 1;
      break;
    case kActionCode:
      a.library_id = 1;
      a.action_id = 603;
      a.may_apply_to_others = true;
      a.execution_type = kExecuteCode;
      a.argument_count = 1;
      a.argument_kinds[0] = 1;
      break;
    default:
      break;
  }
  return a;
}

// Built from the code template, so PlainCodeOf and the writer's short form compare against exactly
// this record.
std::unique_ptr<CAction> MakeCodeAction(const std::string& code) {
  auto a = std::make_unique<CAction>(ActionTemplate(kActionCode));
  a->argument_texts[0] = code;
  return a;
}

// Compares the bytes CAction::Write produces, so every stored field counts.
bool SameAction(const CAction& a, const CAction& b) {
  CStream sa, sb;
  a.Write(sa);
  b.Write(sb);
  return sa.data() == sb.data();
}

// The code comes back only when the action equals a fresh code action with the same first text;
// any other changed field gives nullopt.
std::optional<std::string> PlainCodeOf(const CAction& action) {
  if (action.kind != kActionCode) return std::nullopt;
  if (!SameAction(action, *MakeCodeAction(action.argument_texts[0]))) return std::nullopt;
  return action.argument_texts[0];
}

std::unique_ptr<CAction> ReadAction(const JsonRef& value, const ActionReadContext& context) {
  // A bare string is a code action whose text is reported as slot 0.
  if (value.IsString()) {
    TellText(context, 0, value);
    return MakeCodeAction(value.Text());
  }
  JsonFields f(value);
  int32_t kind = kActionNormal;
  // An explicit "kind" wins; Has does not take "code" or "file", so the short-field step below
  // still finds them.
  if (auto k = f.Take("kind")) {
    kind = ReadNamedInt(*k, kKindNames.data(), kKindNames.size());
  } else if (f.Has("code") || f.Has("file")) {
    kind = kActionCode;
  }
  auto a = std::make_unique<CAction>(ActionTemplate(kind));

  // The short fields of the kind fill the first argument texts.
  std::optional<std::string> shorthand_field;
  // Records which key filled a text, so a later "file" or "arguments" field can be refused with
  // its name.
  auto shorthand = [&](std::string_view key, int slot) {
    if (auto v = f.Take(key)) {
      a->argument_texts[slot] = v->Text();
      TellText(context, slot, *v);
      shorthand_field = key;
    }
  };
  if (kind == kActionCode) {
    shorthand("code", 0);
    // "file" is refused when "code" was given, and when no code-file reader is set.
    if (auto file = f.Take("file")) {
      if (shorthand_field) f.Fail("file", "give either \"code\" or \"file\", not both");
      if (!context.read_code_file) file->Fail("code files are not allowed here");
      std::string path = file->Text();
      a->argument_texts[0] = context.read_code_file(*file, path);
      TellText(context, 0, *file);
      shorthand_field = "file";
    }
  } else if (kind == kActionRepeat) {
    shorthand("times", 0);
  } else if (kind == kActionVariable) {
    shorthand("variable", 0);
    shorthand("value", 1);
  }

  // Explicit fields override the template and the short fields, each defaulting to the current
  // value.
  a->library_id = f.Int("library", a->library_id);
  a->action_id = f.Int("id", a->action_id);
  a->function_name = f.Text("function", a->function_name);
  if (auto code = f.Take("execute_code")) {
    a->code = code->Text();
    TellText(context, CAction::kMaxArguments, *code);
  }
  // Inference runs only for normal actions, after "function" and "execute_code" are read, so it
  // sees their values.
  if (auto e = f.Take("execute")) {
    a->execution_type = ReadNamedInt(*e, kExecuteNames.data(), kExecuteNames.size());
  } else if (kind == kActionNormal) {
    a->execution_type = InferredExecution(*a);
  }
  // A list clears all texts and sets the count to its length; an "argument_count" read next can
  // still override it.
  if (auto args = f.Take("arguments")) {
    if (shorthand_field) {
      f.Fail("arguments", "give either \"arguments\" or \"" + *shorthand_field + "\", not both");
    }
    auto items = args->Items();
    // More than kMaxArguments items fails, keeping indices inside the fixed array.
    if (items.size() > CAction::kMaxArguments) args->Fail("an action has at most 8 arguments");
    a->argument_texts = {};
    for (size_t i = 0; i < items.size(); ++i) {
      a->argument_texts[i] = items[i].Text();
      TellText(context, static_cast<int>(i), items[i]);
    }
    a->argument_count = static_cast<int32_t>(items.size());
  }
  // An explicit count overrides the list length, matching the writer, which gives it only when the
  // two differ.
  a->argument_count = f.IntIn("argument_count", a->argument_count, 0, CAction::kMaxArguments);
  if (auto kinds = f.Take("argument_kinds")) {
    auto items = kinds->Items();
    if (items.size() > CAction::kMaxArguments) kinds->Fail("an action has at most 8 arguments");
    // Cleared first so that kinds the writer cut as trailing zeros read back as zero.
    a->argument_kinds = {};
    for (size_t i = 0; i < items.size(); ++i) a->argument_kinds[i] = items[i].Int();
  }
  if (auto target = f.Take("applies_to")) a->applies_to = ReadTarget(*target, context);
  a->relative = f.Bool("relative", a->relative);
  a->is_not = f.Bool("not", a->is_not);
  a->is_question = f.Bool("question", a->is_question);
  a->may_be_relative = f.Bool("relative_allowed", a->may_be_relative);
  a->may_apply_to_others = f.Bool("applies_to_allowed", a->may_apply_to_others);
  f.Finish();
  return a;
}

void ReadActionList(const JsonRef& value, const ActionReadContext& context, CEvent& event) {
  // The event is cleared first, so a failure part-way leaves only the actions read before it.
  event.Clear();
  if (value.IsString()) {
    TellText(context, 0, value);
    event.actions.push_back(MakeCodeAction(value.Text()));
    return;
  }
  // Anything but a string or a list fails.
  if (!value.IsArray()) value.Fail("must be a list of actions or the code of one code action");
  for (const JsonRef& item : value.Items()) event.actions.push_back(ReadAction(item, context));
}

Json WriteAction(const CAction& action, const ActionWriteContext& context) {
  Json j = MinimalAction(action, context);
  // Reading back also checks that object names resolve and the values survive; otherwise the full
  // form is used.
  if (!ReadsBackAs(j, action, context)) j = FullAction(action, context);
  // Only a short-form code action moves its code into a file; the object is rebuilt so "file"
  // keeps the position "code" had, and the reader takes it through read_code_file.
  if (action.kind == kActionCode && j.contains("code") && context.store_code) {
    // The code goes into a file, in the place the field had.
    Json with_file = Json::object();
    for (auto& [key, v] : j.items()) {
      if (key == "code") {
        with_file["file"] = context.store_code(action.argument_texts[0]);
      } else {
        with_file[key] = v;
      }
    }
    j = std::move(with_file);
  }
  return j;
}

// Actions are written one at a time in order, each taking its own short or full form.
Json WriteActionList(const CEvent& event, const ActionWriteContext& context) {
  Json list = Json::array();
  for (const auto& action : event.actions) list.push_back(WriteAction(*action, context));
  return list;
}

}  // namespace lx

/*
 * Reads and writes one action record in a fixed field order, so Read and Write must keep the same
 * sequence. Write always puts out eight argument kinds and eight texts, each list preceded by its
 * length, and Read accepts lists of any length.
 */
#include "code/action.h"

#include "data/stream.h"

namespace lx {

bool CAction::Read(CStream& s) {
  *this = CAction();
  if (s.ReadInt() != kVersion) return true;
  library_id = s.ReadInt();
  action_id = s.ReadInt();
  kind = s.ReadInt();
  may_be_relative = s.ReadBool();
  is_question = s.ReadBool();
  may_apply_to_others = s.ReadBool();
  execution_type = s.ReadInt();
  function_name = s.ReadString();
  code = s.ReadString();
  argument_count = s.ReadInt();
  // A rejected count stops reading before the two lists, leaving the stream in the middle of the
  // record.
  if (argument_count < 0 || argument_count > kMaxArguments) return false;
  // Lists longer than the eight slots are read and their extra entries ignored.
  int32_t kinds = s.ReadInt();
  for (int32_t i = 0; i < kinds; ++i) {
    int32_t k = s.ReadInt();
    if (i < kMaxArguments) argument_kinds[i] = k;
  }
  applies_to = s.ReadInt();
  relative = s.ReadBool();
  int32_t texts = s.ReadInt();
  for (int32_t i = 0; i < texts; ++i) {
    std::string text = s.ReadString();
    if (i < kMaxArguments) argument_texts[i] = std::move(text);
  }
  is_not = s.ReadBool();
  return true;
}

void CAction::Write(CStream& s) const {
  s.WriteInt(kVersion);
  s.WriteInt(library_id);
  s.WriteInt(action_id);
  s.WriteInt(kind);
  s.WriteBool(may_be_relative);
  s.WriteBool(is_question);
  s.WriteBool(may_apply_to_others);
  s.WriteInt(execution_type);
  s.WriteString(function_name);
  s.WriteString(code);
  s.WriteInt(argument_count);
  s.WriteInt(kMaxArguments);
  for (int32_t k : argument_kinds) s.WriteInt(k);
  s.WriteInt(applies_to);
  s.WriteBool(relative);
  s.WriteInt(kMaxArguments);
  for (const std::string& text : argument_texts) s.WriteString(text);
  s.WriteBool(is_not);
}

}  // namespace lx

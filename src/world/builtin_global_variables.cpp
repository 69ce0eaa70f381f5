/*
 * Defines the getter and setter of each built-in global variable and registers them from one fixed
 * table. Every accessor takes an instance, which it ignores, an array index and a value. Getters
 * always report success, and among the setters only room_speed can refuse an assignment. Room
 * values go to the current room, or without a game to one static room of defaults. Layer and view
 * arrays send bad indices to slot 0. Run, input and caption values go to their shared state
 * objects. An entry without a setter is read-only.
 */
#include "world/builtin_global_variables.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "code/error.h"
#include "code/variables.h"
#include "data/game_data.h"
#include "functions/program_parameters.h"
#include "functions/rounding.h"
#include "platform/platform.h"
#include "world/current_event.h"
#include "world/game_state.h"
#include "world/input_state.h"
#include "world/instance.h"
#include "world/room_runtime.h"
#include "world/run_state.h"

namespace lx {

namespace {

// The setters' conversions: integers round halves to even, flags are true
// from a rounded 1. A string counts as 0.
inline int32_t AsInt(const RValue& v) { return RoundToInt32(v.real()); }
// RoundHalfEven of 0.5 is 0, so 0.5 reads false; 0.6 rounds to 1 and reads true; -3 is false.
inline bool AsBool(const RValue& v) { return RoundHalfEven(v.real()) >= 1; }

// Every numeric getter ends here; integer and flag values widen to double, and the result is
// always true.
bool Out(RValue& out, double value) {
  out.SetReal(value);
  return true;
}
// Every string getter ends here and always reports success.
bool OutText(RValue& out, std::string_view text) {
  out.SetString(text);
  return true;
}

// ---- The room ------------------------------------------------------------------

// The current room, or outside a game a room of defaults that takes the
// writes, so that code run without a game reads back what it wrote.
CRoom& Room() {
  // The static room lives for the whole program, so writes made outside a game persist across
  // calls.
  if (CRunRoom* room = CurrentRoom()) return *room;
  static CRoom outside;
  return outside;
}

// Reads the index of the current room; it is not the requested room until the goto takes effect.
bool GetRoom(CInstance*, int, RValue& out) { return Out(out, CurrentRoomIndex()); }
// As room_goto: a room that does not exist is reported (fatal) by the
// request itself, so the assignment does not fail a second time.
bool SetRoom(CInstance*, int, const RValue& v) {
  // AsInt rounds half to even, so room = 2.5 asks for room 2.
  RequestRoomGoto(AsInt(v));
  return true;
}
bool GetRoomFirst(CInstance*, int, RValue& out) { return Out(out, RoomFirst()); }
bool GetRoomLast(CInstance*, int, RValue& out) { return Out(out, RoomLast()); }

bool GetInstanceCount(CInstance*, int, RValue& out) {
  CRunRoom* room = CurrentRoom();
  // Outside a game there are no instances, so this reads 0.
  return Out(out, room ? room->InstanceCount() : 0);
}
// -4 (noone) outside the list.
bool GetInstanceId(CInstance*, int index, RValue& out) {
  CRunRoom* room = CurrentRoom();
  // The array index is checked against the room's count. With 3 instances, instance_id[3] and
  // instance_id[-1] both give -4.
  CInstance* inst =
      room && index >= 0 && index < room->InstanceCount() ? room->InstanceAt(index) : nullptr;
  return Out(out, inst ? inst->id : -4);
}

// Width, height and caption go through Room(), so they work outside a game too.
bool GetRoomWidth(CInstance*, int, RValue& out) { return Out(out, Room().width); }
bool GetRoomHeight(CInstance*, int, RValue& out) { return Out(out, Room().height); }
bool GetRoomCaption(CInstance*, int, RValue& out) { return OutText(out, Room().caption); }
bool SetRoomCaption(CInstance*, int, const RValue& v) {
  Room().caption = v.str();
  return true;
}
bool GetRoomSpeed(CInstance*, int, RValue& out) { return Out(out, Room().speed); }
// A speed of 0 or less would stall the main loop: refused, with the
// message, and the assignment fails.
bool SetRoomSpeed(CInstance*, int, const RValue& v) {
  // The value is rounded before the check: 0.4 rounds to 0 and is refused, while 0.6 becomes 1 and
  // is kept.
  const int32_t speed = AsInt(v);
  if (speed <= 0) {
    ReportError("Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  Room().speed = speed;
  return true;
}

// One instantiation per CRoom field, chosen by the member pointer in the table. Integer fields go
// through AsInt, so background_color = 1.5 stores 2.
template <int32_t CRoom::*F>
bool GetRoomInt(CInstance*, int, RValue& out) {
  return Out(out, Room().*F);
}
template <int32_t CRoom::*F>
bool SetRoomInt(CInstance*, int, const RValue& v) {
  Room().*F = AsInt(v);
  return true;
}
template <bool CRoom::*F>
bool GetRoomBool(CInstance*, int, RValue& out) {
  // Flags read back as 1 or 0, never as the value that was assigned.
  return Out(out, Room().*F ? 1 : 0);
}
template <bool CRoom::*F>
bool SetRoomBool(CInstance*, int, const RValue& v) {
  Room().*F = AsBool(v);
  return true;
}

// ---- Background layers and views: arrays 0..7, other indices mean 0 ------------

inline int Slot(int index) { return index >= 0 && index < CRoom::kLayerCount ? index : 0; }
// background_x[9] and background_x[-1] both address layer 0.
inline CBack& Layer(int index) { return Room().backgrounds[Slot(index)]; }
// Views are bounded by CRoom::kLayerCount as well, so the view arrays share the layers' range.
inline CView& View(int index) { return Room().views[Slot(index)]; }

// The branch is chosen at compile time from the field's type: bools read as 1/0, any other number
// is converted to double.
template <typename T, typename M>
bool GetMember(const T& record, M T::*field, RValue& out) {
  const M& value = record.*field;
  if constexpr (std::is_same_v<M, bool>) {
    return Out(out, value ? 1 : 0);
  } else {
    return Out(out, static_cast<double>(value));
  }
}
// A bool field goes through AsBool and an int32_t field through AsInt. Any other field type takes
// the real unrounded, so 2.5 stays 2.5 there but becomes 2 in an int32_t field.
template <typename T, typename M>
bool SetMember(T& record, M T::*field, const RValue& v) {
  if constexpr (std::is_same_v<M, bool>) {
    record.*field = AsBool(v);
  } else if constexpr (std::is_same_v<M, int32_t>) {
    record.*field = AsInt(v);
  } else {
    record.*field = v.real();
  }
  return true;
}

// template <auto F> deduces the record type and field type from the member pointer, so one
// template serves every field of CBack or CView.
template <auto F>
bool GetLayer(CInstance*, int index, RValue& out) {
  return GetMember(Layer(index), F, out);
}
template <auto F>
bool SetLayer(CInstance*, int index, const RValue& v) {
  return SetMember(Layer(index), F, v);
}
template <auto F>
bool GetView(CInstance*, int index, RValue& out) {
  return GetMember(View(index), F, out);
}
template <auto F>
bool SetView(CInstance*, int index, const RValue& v) {
  return SetMember(View(index), F, v);
}

// The size of the layer's background resource; 0 without a valid one.
const CBackground* LayerBackground(int index) {
  // Layer(index).background is a resource number; a number that names no background gives a null
  // result, which the callers read as size 0.
  return GetGameData().backgrounds.Get(Layer(index).background);
}
bool GetLayerWidth(CInstance*, int index, RValue& out) {
  const CBackground* b = LayerBackground(index);
  return Out(out, b ? b->width : 0);
}
bool GetLayerHeight(CInstance*, int index, RValue& out) {
  const CBackground* b = LayerBackground(index);
  return Out(out, b ? b->height : 0);
}

// Read-only; the value is kept in the shared game values, not in the room.
bool GetViewCurrent(CInstance*, int, RValue& out) { return Out(out, GameValues().view_current); }

// ---- Score, lives, health, cursor, transition ---------------------------------

template <int32_t RRunState::*F>
bool GetRunInt(CInstance*, int, RValue& out) {
  // Reads a field of the run state directly; fields that need more than a plain write have their
  // own setter in the table.
  return Out(out, RunState().*F);
}
template <int32_t RRunState::*F>
bool SetRunInt(CInstance*, int, const RValue& v) {
  RunState().*F = AsInt(v);
  return true;
}
bool SetLivesVariable(CInstance*, int, const RValue& v) {
  // Assignment goes through SetLives rather than writing the field, while the getter still reads
  // RunState().lives directly.
  SetLives(AsInt(v));
  return true;
}
bool GetHealth(CInstance*, int, RValue& out) { return Out(out, RunState().health); }
bool SetHealthVariable(CInstance*, int, const RValue& v) {
  // Health is passed as the unrounded real, unlike lives and score.
  SetHealth(v.real());
  return true;
}

// ---- The game and the run --------------------------------------------------------

bool GetGameId(CInstance*, int, RValue& out) { return Out(out, GetGameData().game_id); }
bool GetWorkingDirectory(CInstance*, int, RValue& out) {
  std::error_code error;
  // The error_code overload of current_path does not throw; on failure the variable reads as the
  // empty string.
  const std::filesystem::path here = std::filesystem::current_path(error);
  return OutText(out, error ? std::string() : here.string());
}
bool GetTempDirectory(CInstance*, int, RValue& out) {
  return OutText(out, GameValues().temp_directory);
}
bool GetSecureMode(CInstance*, int, RValue& out) {
  return Out(out, GameValues().secure_mode ? 1 : 0);
}
// Read-only; the text comes from ProgramDirectory().
bool GetProgramDirectory(CInstance*, int, RValue& out) { return OutText(out, ProgramDirectory()); }

// ---- Input -------------------------------------------------------------------------

bool GetMouseX(CInstance*, int, RValue& out) { return Out(out, GameValues().mouse_x); }
bool GetMouseY(CInstance*, int, RValue& out) { return Out(out, GameValues().mouse_y); }

template <int32_t RInputState::*F>
bool GetInput(CInstance*, int, RValue& out) {
  return Out(out, InputState().*F);
}
// Key codes outside 0..255 and button numbers outside 1..3 are ignored.
template <int32_t RInputState::*F>
bool SetKey(CInstance*, int, const RValue& v) {
  // An out-of-range code leaves the key unchanged, yet the assignment still succeeds; keyboard_key
  // = -1 raises no error.
  const int32_t key = AsInt(v);
  if (key >= 0 && key < RInputState::kKeyCount) InputState().*F = key;
  return true;
}
template <int32_t RInputState::*F>
bool SetButton(CInstance*, int, const RValue& v) {
  const int32_t button = AsInt(v);
  // Button 0 and button 4 are ignored in the same way; 2.4 rounds to 2 and is stored.
  if (button >= 1 && button <= 3) InputState().*F = button;
  return true;
}

// No character typed yet reads as the empty string.
bool GetLastChar(CInstance*, int, RValue& out) {
  // A last_char of 0 marks that no character has been typed.
  const char c = InputState().last_char;
  return OutText(out, c ? std::string_view(&c, 1) : std::string_view());
}
bool SetLastChar(CInstance*, int, const RValue& v) {
  const std::string_view text = v.text();
  // Only the first character is kept: "ab" stores 'a'. An empty string leaves the previous
  // character in place.
  if (!text.empty()) InputState().last_char = text[0];
  return true;
}
bool GetTyped(CInstance*, int, RValue& out) { return OutText(out, InputState().typed); }
bool SetTyped(CInstance*, int, const RValue& v) {
  InputState().typed = v.str();
  return true;
}

// ---- Captions ----------------------------------------------------------------------

template <bool RGameValues::*F>
bool GetFlag(CInstance*, int, RValue& out) {
  // Caption flags read as 1 or 0.
  return Out(out, GameValues().*F ? 1 : 0);
}
template <bool RGameValues::*F>
bool SetFlag(CInstance*, int, const RValue& v) {
  GameValues().*F = AsBool(v);
  return true;
}
bool SetShowScoreVariable(CInstance*, int, const RValue& v) {
  // show_score goes through SetShowScore, while show_lives and show_health write their flag
  // directly.
  SetShowScore(AsBool(v));
  return true;
}
template <std::string RGameValues::*F>
bool GetText(CInstance*, int, RValue& out) {
  return OutText(out, GameValues().*F);
}
template <std::string RGameValues::*F>
bool SetText(CInstance*, int, const RValue& v) {
  // Caption texts are stored as given, with no length limit applied here.
  GameValues().*F = v.str();
  return true;
}

// ---- Clock and date ----------------------------------------------------------------

bool GetCurrentTime(CInstance*, int, RValue& out) {
  // Converts the platform clock's microseconds to milliseconds.
  return Out(out, static_cast<double>(platform::GetClock().Microseconds() / 1000));
}

std::tm Today() {
  // The wall clock is broken down into local time on every read; no value is cached between
  // variables.
  const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
  std::tm parts{};
  localtime_r(&now, &parts);
  return parts;
}
// kAdd shifts std::tm's numbering into the script's: tm_mon 0 reads as month 1, tm_wday 0 as
// weekday 1, and tm_year is counted from 1900.
template <int std::tm::*F, int kAdd>
bool GetDatePart(CInstance*, int, RValue& out) {
  return Out(out, Today().*F + kAdd);
}

// ---- The current event ------------------------------------------------------------

template <int32_t RCurrentEvent::*F>
bool GetEvent(CInstance*, int, RValue& out) {
  // Event values are read-only copies of the current event's fields.
  return Out(out, CurrentEvent().*F);
}

// A null set marks the variable as read-only at registration.
struct Entry {
  const char* name;
  BuiltinGetter get;
  BuiltinSetter set;
};

// The order fixes the ids.
const Entry kEntries[] = {
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetRunInt<&RRunState::transition_kind>,
     SetRunInt<&RRunState::transition_kind>},
    {"score", GetRunInt<&RRunState::score>, SetRunInt<&RRunState::score>},
    {"lives", GetRunInt<&RRunState::lives>, SetLivesVariable},
    {"health", GetHealth, SetHealthVariable},
    {"game_id", GetGameId, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", GetRoomWidth, nullptr},
    {"room_height", GetRoomHeight, nullptr},
    {"room_caption", GetRoomCaption, SetRoomCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetRoomBool<&CRoom::persistent>, SetRoomBool<&CRoom::persistent>},
    {"background_color", GetRoomInt<&CRoom::background_colour>,
     SetRoomInt<&CRoom::background_colour>},
    {"background_showcolor", GetRoomBool<&CRoom::draw_background_colour>,
     SetRoomBool<&CRoom::draw_background_colour>},
    {"background_visible", GetLayer<&CBack::visible>, SetLayer<&CBack::visible>},
    {"background_foreground", GetLayer<&CBack::foreground>, SetLayer<&CBack::foreground>},
    {"background_index", GetLayer<&CBack::background>, SetLayer<&CBack::background>},
    {"background_x", GetLayer<&CBack::x>, SetLayer<&CBack::x>},
    {"background_y", GetLayer<&CBack::y>, SetLayer<&CBack::y>},
    {"background_width", GetLayerWidth, nullptr},
    {"background_height", GetLayerHeight, nullptr},
    {"background_htiled", GetLayer<&CBack::tile_horizontally>, SetLayer<&CBack::tile_horizontally>},
    {"background_vtiled", GetLayer<&CBack::tile_vertically>, SetLayer<&CBack::tile_vertically>},
    {"background_xscale", GetLayer<&CBack::xscale>, SetLayer<&CBack::xscale>},
    {"background_yscale", GetLayer<&CBack::yscale>, SetLayer<&CBack::yscale>},
    {"background_hspeed", GetLayer<&CBack::hspeed>, SetLayer<&CBack::hspeed>},
    {"background_vspeed", GetLayer<&CBack::vspeed>, SetLayer<&CBack::vspeed>},
    {"background_blend", GetLayer<&CBack::blend>, SetLayer<&CBack::blend>},
    {"background_alpha", GetLayer<&CBack::alpha>, SetLayer<&CBack::alpha>},
    {"view_enabled", GetRoomBool<&CRoom::views_enabled>, SetRoomBool<&CRoom::views_enabled>},
    {"view_current", GetViewCurrent, nullptr},
    {"view_visible", GetView<&CView::visible>, SetView<&CView::visible>},
    {"view_xview", GetView<&CView::view_x>, SetView<&CView::view_x>},
    {"view_yview", GetView<&CView::view_y>, SetView<&CView::view_y>},
    {"view_wview", GetView<&CView::view_width>, SetView<&CView::view_width>},
    {"view_hview", GetView<&CView::view_height>, SetView<&CView::view_height>},
    {"view_xport", GetView<&CView::port_x>, SetView<&CView::port_x>},
    {"view_yport", GetView<&CView::port_y>, SetView<&CView::port_y>},
    {"view_wport", GetView<&CView::port_width>, SetView<&CView::port_width>},
    {"view_hport", GetView<&CView::port_height>, SetView<&CView::port_height>},
    {"view_angle", GetView<&CView::angle>, SetView<&CView::angle>},
    {"view_hborder", GetView<&CView::hborder>, SetView<&CView::hborder>},
    {"view_vborder", GetView<&CView::vborder>, SetView<&CView::vborder>},
    {"view_hspeed", GetView<&CView::hspeed>, SetView<&CView::hspeed>},
    {"view_vspeed", GetView<&CView::vspeed>, SetView<&CView::vspeed>},
    {"view_object", GetView<&CView::follow>, SetView<&CView::follow>},
    {"mouse_x", GetMouseX, nullptr},
    {"mouse_y", GetMouseY, nullptr},
    {"mouse_button", GetInput<&RInputState::current_button>,
     SetButton<&RInputState::current_button>},
    {"mouse_lastbutton", GetInput<&RInputState::last_button>, SetButton<&RInputState::last_button>},
    {"keyboard_key", GetInput<&RInputState::current_key>, SetKey<&RInputState::current_key>},
    {"keyboard_lastkey", GetInput<&RInputState::last_key>, SetKey<&RInputState::last_key>},
    {"keyboard_lastchar", GetLastChar, SetLastChar},
    {"keyboard_string", GetTyped, SetTyped},
    {"cursor_sprite", GetRunInt<&RRunState::cursor_sprite>, SetRunInt<&RRunState::cursor_sprite>},
    {"show_score", GetFlag<&RGameValues::show_score>, SetShowScoreVariable},
    {"show_lives", GetFlag<&RGameValues::show_lives>, SetFlag<&RGameValues::show_lives>},
    {"show_health", GetFlag<&RGameValues::show_health>, SetFlag<&RGameValues::show_health>},
    {"caption_score", GetText<&RGameValues::caption_score>, SetText<&RGameValues::caption_score>},
    {"caption_lives", GetText<&RGameValues::caption_lives>, SetText<&RGameValues::caption_lives>},
    {"caption_health", GetText<&RGameValues::caption_health>,
     SetText<&RGameValues::caption_health>},
    {"fps", GetRunInt<&RRunState::fps>, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetDatePart<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GetDatePart<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GetDatePart<&std::tm::tm_mday, 0>, nullptr},
    // 1 for Sunday to 7 for Saturday.
    {"current_weekday", GetDatePart<&std::tm::tm_wday, 1>, nullptr},
    {"current_hour", GetDatePart<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GetDatePart<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GetDatePart<&std::tm::tm_sec, 0>, nullptr},
    {"event_type", GetEvent<&RCurrentEvent::type>, nullptr},
    {"event_number", GetEvent<&RCurrentEvent::number>, nullptr},
    {"event_object", GetEvent<&RCurrentEvent::object_index>, nullptr},
    {"event_action", GetEvent<&RCurrentEvent::action_index>, nullptr},
    {"secure_mode", GetSecureMode, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
};

}  // namespace

// Each registration takes the next id, so moving or inserting an entry changes the id of every
// entry after it.
void RegisterGlobalVariables() {
  for (const Entry& e : kEntries) {
    // The writable flag is derived from the setter, so a read-only entry can never be given a
    // setter by mistake here.
    RegisterBuiltinVariable(e.name, e.get, e.set, e.set != nullptr);
  }
}

}  // namespace lx

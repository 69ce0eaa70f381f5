// Games built in C++ and played in-process through the real rooms and main
// loop: designed rooms with placed instances, the room order, and events of
// code actions that write to the world log.
#pragma once

#include <string>
#include <vector>

#include "world/main_loop.h"
#include "world/room_runtime.h"
#include "world/run_state.h"
#include "world/world_fixture.h"

namespace lx::testing {

// world_tick() answers 1, 2, 3, ... over a test.
inline int& Ticks() {
  static int ticks = 0;
  return ticks;
}

class RoomGameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterRoomTestFunctions();
    Ticks() = 0;
    // The rooms install themselves when the game starts.
    SetInstanceLists(nullptr);
    SetWorld(nullptr);
    ResetRunState();
    SetLastInstanceId(100000);
    SetLastTileId(10000000);
    SetAbortRequestHandler([] { SetPendingRoomCode(kPendingAbort); });
  }
  void TearDown() override {
    if (CurrentRoom()) EndGame();
    ResetRunState();
    WorldTest::TearDown();
  }

  // A designed room, appended to the room order.
  int32_t AddRoom(const std::string& name, const std::string& creation_code = "",
                  bool persistent = false) {
    auto room = std::make_unique<CRoom>();
    room->creation_code = creation_code;
    room->persistent = persistent;
    const int32_t index = GetGameData().rooms.Add(name, std::move(room));
    GetGameData().room_order.push_back(index);
    return index;
  }
  CRoom& Room(int32_t index) { return *GetGameData().rooms.Get(index); }

  // Places an instance in a designed room; its id.
  int32_t Place(int32_t room_index, int32_t object, int32_t x = 0, int32_t y = 0,
                const std::string& code = "") {
    RRoomInstance record;
    record.x = x;
    record.y = y;
    record.object = object;
    record.id = ++next_placed_id_;
    record.creation_code = code;
    Room(room_index).instance_records.push_back(record);
    SetLastInstanceId(next_placed_id_);
    return record.id;
  }

  // An event of one code action.
  void On(int32_t object, int32_t type, int32_t number, const std::string& code) {
    AddEvent(object, type, number, Actions(Code(code)));
  }

  // Compiles the actions and plays `steps` steps without waiting. The game
  // stays over (ended) afterwards.
  bool Play(int64_t steps) {
    if (!CompileObjectActions()) return false;
    LoopOptions options;
    options.steps = steps;
    options.fast = true;
    return RunGame(options, &start_message);
  }

  std::string start_message;

 private:
  static void RegisterRoomTestFunctions() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterFunction(
        "world_tick",
        [](CInstance*, CInstance*, int, RValue& result, RValue*) {
          result = RValue(static_cast<double>(++Ticks()));
        },
        0);
    RegisterFunction(
        "world_room",
        [](CInstance*, CInstance*, int, RValue& result, RValue*) {
          result = RValue(static_cast<double>(CurrentRoomIndex()));
        },
        0);
  }

  int32_t next_placed_id_ = 100000;
};

// Event numbers of the other events used here.
constexpr int32_t kGameStart = 2;
constexpr int32_t kGameEnd = 3;
constexpr int32_t kRoomStart = 4;
constexpr int32_t kRoomEnd = 5;

}  // namespace lx::testing

// Runner processes that play together over the loopback address: a host
// and two players find each other, talk, share data, leave and end; packed
// games see only the sessions of their own game, and a game answers while
// its steps call no mplay_ function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include "games/game_project.h"
#include "multiplayer/multiplayer.h"
#include "platform/network.h"

namespace lx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A port for the test's sessions, chosen by the system.
std::string FreePort() {
  auto socket = platform::GetNetwork().OpenDatagramSocket({platform::kLoopbackIp, 0}, false, false);
  // Returns the system-chosen loopback port as text for the scripts, or "0" when no socket could
  // be opened.
  return socket ? std::to_string(socket->LocalAddress().port) : "0";
}

// Replaces every "PORT" in the script and appends a script named timed_out. Callers pass it the
// start time and a label for what they wait on. Past 10000 units of current_time it prints the
// label and returns true, so the caller exits. Otherwise it sleeps 5 and returns false, so each
// wait loop also pauses between polls.
std::string WithPort(std::string code, const std::string& port) {
  code = std::regex_replace(code, std::regex("PORT"), port);
  // Waits end after ten seconds with a message, so a lost peer fails the
  // test instead of hanging it.
  return code + R"(
#define timed_out
if (current_time - argument0 > 10000) {
  show_debug_message("timed out waiting for " + argument1);
  return true;
}
sleep(5);
return false;
)";
}

// Runner processes started together; searches that name no host stay on
// the loopback address.
class Runners {
 public:
  // folder_ is a reference, so the ScratchFolder must outlive the Runners. The destructor still
  // reads output files from it.
  explicit Runners(const ScratchFolder& folder) : folder_(folder) {}
  // Waiting in the destructor keeps any child from outliving the test, even when an assertion
  // returns early.
  ~Runners() { Wait(); }

  // The child caps its address space at 2 GiB (2 << 30 bytes), sends stdout and stderr to name.out
  // and name.err, sets the search address to loopback, and execs the runner with args. If exec
  // fails it exits with 127. The parent only records the pid and file paths.
  void Start(const std::string& name, const std::vector<std::string>& args) {
    const std::string out = folder_ / (name + ".out"), err = folder_ / (name + ".err");
    pid_t pid = fork();
    if (pid == 0) {
      const rlimit memory{size_t{2} << 30, size_t{2} << 30};
      setrlimit(RLIMIT_AS, &memory);
      int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out_fd, 1);
      dup2(err_fd, 2);
      setenv(mplay::kSearchAddressVariable, "127.0.0.1", 1);
      std::vector<char*> argv{const_cast<char*>(LUDRIX_BIN)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(LUDRIX_BIN, argv.data());
      _exit(127);
    }
    Proc p;
    p.name = name;
    p.pid = pid;
    p.out = out;
    p.err = err;
    procs_.push_back(std::move(p));
  }

  // Waits for all, killing whatever still runs after 40 seconds.
  void Wait() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (Proc& p : procs_) {
      if (p.done) continue;
      int status = 0;
      while (waitpid(p.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
          kill(p.pid, SIGKILL);
          waitpid(p.pid, &status, 0);
          ADD_FAILURE() << p.name << " did not end in time";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      p.done = true;
      p.result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      p.result.out = ReadText(p.out);
      p.result.err = ReadText(p.err);
    }
  }

  // Waits for every process before looking up the name, so later results are read without waiting
  // again. An unknown name gets a shared empty result.
  const RunResult& Result(const std::string& name) {
    Wait();
    for (const Proc& p : procs_) {
      if (p.name == name) return p.result;
    }
    static RunResult none;
    return none;
  }

 private:
  // One started process: its name, pid and output paths, whether it has been reaped, and the exit
  // code and text collected then.
  struct Proc {
    std::string name;
    pid_t pid = 0;
    std::string out, err;
    bool done = false;
    RunResult result;
  };
  const ScratchFolder& folder_;
  std::vector<Proc> procs_;
};

// The host script, run with the two scripts that follow. It creates "arena" for three players,
// waits until all three are present and prints their names, writes data 1, and sends "welcome all"
// to everyone. It then takes ana's message and ben's message in turn and reads ben's data. It says
// farewell to ben, waits for him to leave, takes ana's last message, and ends the session.
const char* kHana = R"(var t;
mplay_init_tcpip("127.0.0.1:PORT");
show_debug_message("created " + string(mplay_session_create("arena", 3, "hana")));
t = current_time;
while (mplay_player_find() < 3) if (timed_out(t, "players")) exit;
show_debug_message(mplay_player_name(0));
show_debug_message(mplay_player_name(1));
show_debug_message(mplay_player_name(2));
mplay_data_write(1, "from hana");
mplay_message_send_guaranteed(0, 10, "welcome all");
t = current_time;
while (!mplay_message_receive("ana")) if (timed_out(t, "ana")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
t = current_time;
while (!mplay_message_receive("ben")) if (timed_out(t, "ben")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
show_debug_message("data " + string(mplay_data_read(2)));
mplay_message_send_guaranteed("ben", 31, "farewell");
t = current_time;
while (mplay_player_find() > 2) if (timed_out(t, "ben to leave")) exit;
show_debug_message("players " + mplay_player_name(0) + " " + mplay_player_name(1));
t = current_time;
while (!mplay_message_receive(0)) if (timed_out(t, "ana again")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
show_debug_message("ended " + string(mplay_session_end()) + " status " + string(mplay_session_status()));
)";

// A player script that polls until a session is found and joins as "ana". Its own name comes first
// in the player list, then the host. It waits for the welcome and for data 1, messages hana and
// ben, then sends to player 1 once ben has gone. After hana ends the session it is left alone and
// ends its own session and connection.
const char* kAna = R"(var t;
mplay_init_tcpip("127.0.0.1:PORT");
t = current_time;
while (mplay_session_find() == 0) if (timed_out(t, "a session")) exit;
show_debug_message("found " + mplay_session_name(0));
show_debug_message("joined " + string(mplay_session_join(0, "ana")) + " status " + string(mplay_session_status()));
t = current_time;
while (mplay_player_find() < 3) if (timed_out(t, "players")) exit;
show_debug_message("players " + string(mplay_player_find()) + " first " + mplay_player_name(0) + " then " + mplay_player_name(1));
t = current_time;
while (!mplay_message_receive("hana")) if (timed_out(t, "hana")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
t = current_time;
while (string(mplay_data_read(1)) != "from hana") if (timed_out(t, "data")) exit;
show_debug_message("data " + string(mplay_data_read(1)));
mplay_message_send_guaranteed("hana", 20, "hi hana");
mplay_message_send_guaranteed("ben", 21, "hi ben");
t = current_time;
while (mplay_player_find() > 2) if (timed_out(t, "ben to leave")) exit;
show_debug_message("players " + mplay_player_name(0) + " " + mplay_player_name(1));
mplay_message_send_guaranteed(mplay_player_id(1), 22, "ben left");
t = current_time;
while (mplay_player_find() > 1) if (timed_out(t, "the end")) exit;
show_debug_message("alone " + mplay_player_name(0) + " status " + string(mplay_session_status()) + " send " + string(mplay_message_send(0, 1, 1)));
show_debug_message("ended " + string(mplay_session_end()) + " " + string(mplay_end()) + " kind " + string(mplay_connect_status()));
)";

const char* kBen = R"(var t;
mplay_init_tcpip("127.0.0.1:PORT");
mplay_data_mode(true);
t = current_time;
while (mplay_session_find() == 0) if (timed_out(t, "a session")) exit;
show_debug_message("joined " + string(mplay_session_join(0, "ben")));
t = current_time;
while (mplay_player_find() < 3) if (timed_out(t, "players")) exit;
t = current_time;
while (!mplay_message_receive("hana")) if (timed_out(t, "hana")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
t = current_time;
while (!mplay_message_receive("ana")) if (timed_out(t, "ana")) exit;
show_debug_message("got " + mplay_message_name() + " " + string(mplay_message_id()) + " " + string(mplay_message_value()));
mplay_data_write(2, 7.5);
mplay_message_send_guaranteed("hana", 30, "bye");
t = current_time;
while (!mplay_message_receive("hana")) if (timed_out(t, "farewell")) exit;
show_debug_message("got " + string(mplay_message_id()) + " " + string(mplay_message_value()));
show_debug_message("left " + string(mplay_session_end()));
)";

TEST(MplayProgram, AHostAndTwoPlayersTalkLeaveAndEnd) {
  ScratchFolder tmp("mplay");
  const std::string port = FreePort();
  Runners runners(tmp);
  // Each script is written to its own file with the port filled in, and all three start at once.
  // The players poll mplay_session_find until hana's session answers.
  for (auto [name, code] : {std::pair{"hana", kHana}, {"ana", kAna}, {"ben", kBen}}) {
    WriteText(tmp / (std::string(name) + ".lx"), WithPort(code, port));
    runners.Start(name, {"--exec", tmp / (std::string(name) + ".lx")});
  }

  const RunResult& hana = runners.Result("hana");
  EXPECT_EQ(hana.exit_code, 0) << hana.err;
  std::vector<std::string> lines = Lines(hana.out);
  // Ten lines are expected: "created 1", three player names, then six more.
  ASSERT_EQ(lines.size(), 10u) << hana.out;
  EXPECT_EQ(lines[0], "created 1");
  // The host first, then the players in the order they came.
  EXPECT_EQ(lines[1], "hana");
  // ana and ben may join in either order, so only the two names as a set are checked.
  EXPECT_THAT((std::vector<std::string>{lines[2], lines[3]}), UnorderedElementsAre("ana", "ben"));
  // hana reads data 2 only after ben's "bye", which ben sends after writing 7.5. The expected
  // "data 7.50" relies on that write arriving no later than the message. string() prints 7.5 as
  // "7.50".
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 4, lines.end()),
              ElementsAre("got ana 20 hi hana", "got ben 30 bye", "data 7.50", "players hana ana",
                          "got ana 22 ben left", "ended 1 status 0"));

  const RunResult& ana = runners.Result("ana");
  EXPECT_EQ(ana.exit_code, 0) << ana.err;
  // The status is 2 for a joined player. After hana ends the session, ana remains with status 2
  // but alone, and a send to everyone (0) returns 0.
  EXPECT_THAT(Lines(ana.out),
              ElementsAre("found arena", "joined 1 status 2", "players 3 first ana then hana",
                          "got hana 10 welcome all", "data from hana", "players ana hana",
                          // The host ended the session: she is alone in it.
                          "alone ana status 2 send 0", "ended 1 1 kind 0"));

  const RunResult& ben = runners.Result("ben");
  EXPECT_EQ(ben.exit_code, 0) << ben.err;
  EXPECT_THAT(Lines(ben.out), ElementsAre("joined 1", "got hana 10 welcome all",
                                          "got ana 21 hi ben", "got 31 farewell", "left 1"));
}

// A game whose steps never call an mplay_ function after creating its
// session; it looks for a message now and then by an alarm.
void WriteHostGame(GameProject& game, const std::string& guid, const std::string& port) {
  // Both games are written from the same GUID and port, so they meet only if a packed game keeps
  // its GUID. The host's steps call no mplay_ function except through the alarm.
  game.File("game.json", R"({"game_guid": ")" + guid + R"(",
  "resources": {"objects": ["obj_host"], "rooms": ["room_main"]}})");
  game.File("rooms/room_main.json", R"({"speed": 60, "instances": [{"object": "obj_host"}]})");
  game.Event("obj_host", "create", R"(mplay_init_tcpip("127.0.0.1:)" + port + R"(");
show_debug_message("created " + string(mplay_session_create("lobby", 0, "keeper")));
tries = 0;
alarm[0] = 30;)");
  // The first alarm fires 30 steps after the session is created. Each empty check adds a try and
  // rearms, and the host gives up on the 21st empty check, about 21 × 30 = 630 steps in. On a
  // message it answers the sender through mplay_message_player and ends the game.
  game.Event("obj_host", "alarm_0", R"(if (mplay_message_count(0) > 0) {
  mplay_message_receive(0);
  show_debug_message("got " + string(mplay_message_value()) + " from " + mplay_message_name());
  mplay_message_send_guaranteed(mplay_message_player(), 2, "who is there");
  game_end();
} else {
  tries += 1;
  if (tries > 20) { show_debug_message("no message"); game_end(); }
  alarm[0] = 30;
})");
}

void WriteGuestGame(GameProject& game, const std::string& guid, const std::string& port) {
  game.File("game.json", R"({"game_guid": ")" + guid + R"(",
  "resources": {"objects": ["obj_guest"], "rooms": ["room_main"]}})");
  game.File("rooms/room_main.json", R"({"instances": [{"object": "obj_guest"}]})");
  // The guest's create event blocks the game: it busy-polls for up to 10000 units of current_time
  // for the session, joins, messages the host, and polls with sleep 5 for the reply. As the guest,
  // its own name is index 0 and the host "keeper" is index 1.
  game.Event("obj_guest", "create", R"(var t;
mplay_init_tcpip("127.0.0.1:)" + port + R"(");
t = current_time;
while (mplay_session_find() == 0 && current_time - t < 10000) {}
show_debug_message("found " + mplay_session_name(0));
show_debug_message("joined " + string(mplay_session_join(0, "visitor")));
show_debug_message("players " + string(mplay_player_find()) + " host " + mplay_player_name(1));
mplay_message_send_guaranteed(0, 1, "knock knock");
t = current_time;
while (!mplay_message_receive(0) && current_time - t < 10000) sleep(5);
show_debug_message("got " + string(mplay_message_value()) + " from " + mplay_message_name());
game_end();)");
}

// Runs the packer on the project folder to produce the game file. Returning the result lets the
// caller stop with ASSERT_TRUE.
bool Pack(GameProject& game, const std::string& file) {
  RunResult r = Run(LUDRIX_PACK_BIN, {game.folder() / "project", "-o", file});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.exit_code == 0;
}

TEST(MplayProgram, PackedGamesSeeOnlySessionsOfTheirOwnGame) {
  // The host and guest share this GUID; the stranger below does not.
  const std::string guid = "0123456789abcdef0123456789abcdef";
  const std::string port = FreePort();
  GameProject host("mplay_host"), guest("mplay_guest");
  WriteHostGame(host, guid, port);
  WriteGuestGame(guest, guid, port);
  const std::string host_file = host.folder() / "host.lxg",
                    guest_file = guest.folder() / "guest.lxg";
  ASSERT_TRUE(Pack(host, host_file));
  ASSERT_TRUE(Pack(guest, guest_file));

  // Code that is no game has a GUID of its own and finds nothing, however
  // long it looks while the host is there.
  const std::string stranger = host.folder() / "stranger.lx";
  // The stranger searches the same port for 1200 units of current_time while the host runs, adding
  // up every find, and prints the total.
  WriteText(stranger, WithPort(R"(var t, n;
mplay_init_tcpip("127.0.0.1:PORT");
n = 0;
t = current_time;
while (current_time - t < 1200) n += mplay_session_find();
show_debug_message("found " + string(n));
)",
                               port));

  Runners runners(host.folder());
  // --steps 1500 caps the headless host. The alarm gives up near step 630, so "no message" would
  // appear well before the cap.
  runners.Start("host", {host_file, "--headless", "--steps", "1500"});
  runners.Start("guest", {guest_file, "--headless"});
  runners.Start("stranger", {"--exec", stranger});

  const RunResult& h = runners.Result("host");
  EXPECT_EQ(h.exit_code, 0) << h.err;
  // Exactly two host lines: the host sees the guest's message and nothing else, so it never
  // reached "no message".
  EXPECT_THAT(Lines(h.out), ElementsAre("created 1", "got knock knock from visitor"));
  const RunResult& g = runners.Result("guest");
  EXPECT_EQ(g.exit_code, 0) << g.err;
  EXPECT_THAT(Lines(g.out), ElementsAre("found lobby", "joined 1", "players 2 host keeper",
                                        "got who is there from keeper"));
  const RunResult& s = runners.Result("stranger");
  EXPECT_EQ(s.exit_code, 0) << s.err;
  // The output must be exactly "found 0". No search by code of another GUID turned up the host's
  // session at any point.
  EXPECT_EQ(s.out, "found 0\n");
}

}  // namespace
}  // namespace lx::test

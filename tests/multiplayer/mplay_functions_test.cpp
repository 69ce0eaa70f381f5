// The mplay_ functions as game code calls them, in one process: what fails
// without a connection or a session, the address strings, and a session
// whose only player sends to itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "multiplayer/multiplayer.h"
#include "platform/network.h"
#include "support/call_function.h"
#include "world/main_loop.h"

namespace lx::mplay {
namespace {

using ::lx::testing::Call;
using ::lx::testing::CallFunction;
using ::lx::testing::Describe;

// Opening on port 0 lets the system pick a free loopback port, and that port number is returned.
// If no socket can be opened the result is 0, which SetUp rejects.
uint16_t FreePort() {
  auto socket = platform::GetNetwork().OpenDatagramSocket({platform::kLoopbackIp, 0}, false, false);
  return socket ? socket->LocalAddress().port : 0;
}

class MplayFunctions : public ::testing::Test {
 protected:
  // ResetMultiplayer runs before and after each test, so a connection, session, queued message or
  // shared data from one test cannot reach the next.
  void SetUp() override {
    // Searches that name no host go to the loopback address, never out.
    setenv(kSearchAddressVariable, "127.0.0.1", 1);
    ResetMultiplayer();
    port_ = FreePort();
    ASSERT_NE(port_, 0);
  }
  void TearDown() override { ResetMultiplayer(); }

  // The "host:port" form that mplay_init_tcpip accepts.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Sessions of this game found at the test's port.
  std::vector<FoundSession> Find(const IdleWork& idle) {
    // Searches the test port for sessions carrying this game's GUID. The caller's idle work runs
    // while the search waits, and that is the only way a session in this same process gets to
    // answer.
    return FindSessions(GetGameData().game_guid, {platform::kLoopbackIp, port_}, 2000, idle);
  }

  uint16_t port_ = 0;
};

// One row of a call table: the function name, its arguments and the value it must return.
struct Case {
  const char* name;
  std::vector<RValue> args;
  RValue expected;
};

// CallFunction takes a braced argument list, so each argument count needs its own call. Any count
// above three takes the first five, which fits the one five-argument row, mplay_init_serial.
testing::CallResult Run(const Case& c) {
  switch (c.args.size()) {
    case 0:
      return CallFunction(c.name);
    case 1:
      return CallFunction(c.name, {c.args[0]});
    case 2:
      return CallFunction(c.name, {c.args[0], c.args[1]});
    case 3:
      return CallFunction(c.name, {c.args[0], c.args[1], c.args[2]});
    default:
      return CallFunction(c.name, {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
  }
}

// Values are compared through Describe, so a real 0 and the string "" count as different. Every
// row must also leave the error empty, so a refusal shows up as a return value, never as a script
// error.
void CheckTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::CallResult r = Run(c);
    EXPECT_EQ(Describe(r.value), Describe(c.expected));
    EXPECT_EQ(r.error, "");  // no function reports an error
  }
}

// Before any TCP/IP init, the other init kinds and every session call return 0. mplay_end also
// returns 0 because there is no connection to end.
TEST_F(MplayFunctions, WithoutAConnectionOrASessionEverythingFails) {
  CheckTable({
      {"mplay_init_ipx", {}, 0},
      {"mplay_init_modem", {"ATZ", "555"}, 0},
      {"mplay_init_serial", {1, 9600, 0, 0, 0}, 0},
      {"mplay_connect_status", {}, 0},
      {"mplay_session_create", {"s", 2, "me"}, 0},
      {"mplay_session_find", {}, 0},
      {"mplay_end", {}, 0},
  });
  // After a TCP/IP init the connect status is 2, even though no session exists yet.
  ASSERT_EQ(Call("mplay_init_tcpip", {Address()}).real(), 1);
  // With a connection but no session, the listed session, player, data and message calls return 0
  // or "". mplay_message_name gives "(unknown)", and both mode calls still return 1. A second init
  // is refused, and mplay_end returns 1 and puts the status back to 0.
  CheckTable({
      {"mplay_connect_status", {}, 2},
      {"mplay_session_status", {}, 0},
      {"mplay_session_name", {0}, ""},
      {"mplay_session_join", {0, "me"}, 0},
      {"mplay_session_end", {}, 0},
      {"mplay_player_find", {}, 0},
      {"mplay_player_name", {0}, ""},
      {"mplay_player_id", {0}, 0},
      {"mplay_data_write", {1, 5}, 0},
      {"mplay_data_read", {1}, 0},
      {"mplay_message_send", {0, 1, 2}, 0},
      {"mplay_message_send_guaranteed", {0, 1, 2}, 0},
      {"mplay_message_send", {"someone", 1, 2}, 0},
      {"mplay_message_receive", {0}, 0},
      {"mplay_message_count", {0}, 0},
      {"mplay_message_id", {}, 0},
      {"mplay_message_value", {}, 0},
      {"mplay_message_player", {}, 0},
      {"mplay_message_name", {}, "(unknown)"},
      {"mplay_session_mode", {1}, 1},
      {"mplay_data_mode", {1}, 1},
      {"mplay_init_tcpip", {Address()}, 0},  // already connected
      {"mplay_end", {}, 1},
      {"mplay_connect_status", {}, 0},
  });
}

TEST_F(MplayFunctions, AddressStringsNameAHostAndMayEndInAPort) {
  const std::string port = std::to_string(port_);
  struct Form {
    std::string text;
    bool accepted;
  };
  // Accepted forms: empty, a bare host, ":port" and any port up to 65535. Refused forms: an empty
  // port, 0, 65536, and a port containing a non-digit, a sign or a space.
  const Form forms[] = {
      {"", true},           {"127.0.0.1", true}, {"localhost", true}, {":" + port, true},
      {"host:65535", true}, {"host:", false},    {"host:0", false},   {"host:65536", false},
      {"host:x1", false},   {"host:1x", false},  {"host:-5", false},  {"host: 5", false},
  };
  for (const Form& a : forms) {
    SCOPED_TRACE(a.text);
    // An accepted form returns 1 and sets the status to 2. A refused one leaves no connection, so
    // the status is 0. mplay_end clears the connection before the next form.
    EXPECT_EQ(Call("mplay_init_tcpip", {a.text}).real(), a.accepted ? 1 : 0);
    EXPECT_EQ(Call("mplay_connect_status").real(), a.accepted ? 2 : 0);
    Call("mplay_end");
  }

  // The port is where the session answers searches; with no host named, the
  // search address comes from the environment (here the loopback address).
  for (const std::string& address : std::vector<std::string>{":" + port, Address()}) {
    SCOPED_TRACE(address);
    ASSERT_EQ(Call("mplay_init_tcpip", {address}).real(), 1);
    ASSERT_EQ(Call("mplay_session_create", {"by port", 0, "me"}).real(), 1);
    // The session lives in this process, so the idle callback must run ProcessIncoming, or no one
    // answers the search.
    auto found = Find([] { GetMultiplayer().ProcessIncoming(); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "by port");
    // Ending the connection also ends the session, as the status check on the next line confirms.
    EXPECT_EQ(Call("mplay_end").real(), 1);
    EXPECT_EQ(Call("mplay_session_status").real(), 0);
  }
}

TEST_F(MplayFunctions, ASessionOfOnePlayerTalksToItself) {
  ASSERT_EQ(Call("mplay_init_tcpip", {Address()}).real(), 1);
  ASSERT_EQ(Call("mplay_session_create", {"solo", 4, "me"}).real(), 1);
  // mplay_player_id returns 0 until mplay_player_find has looked at the players; the table below
  // makes that call.
  const double me = Call("mplay_player_id", {0}).real();  // before a look: none
  EXPECT_EQ(me, 0);
  CheckTable({
      {"mplay_session_status", {}, 1},
      {"mplay_session_create", {"again", 4, "me"}, 0},
      {"mplay_player_find", {}, 1},
      {"mplay_player_name", {0}, "me"},
      {"mplay_player_name", {1}, ""},
      {"mplay_player_name", {-1}, ""},
      {"mplay_player_id", {1}, 0},
  });
  // After that look, index 0 gives the caller's own id, which is positive.
  const double id = Call("mplay_player_id", {0}).real();
  EXPECT_GT(id, 0);

  // To its own id or its own name; to anyone else nothing goes.
  CheckTable({
      {"mplay_message_send", {id, 7, "hello"}, 1},
      {"mplay_message_send_guaranteed", {"me", -1, 2.5}, 1},
      {"mplay_message_send", {"nobody", 1, 1}, 0},
      {"mplay_message_send", {12345, 1, 1}, 0},
      {"mplay_message_send", {-1, 1, 1}, 0},
      {"mplay_message_count", {0}, 2},
      {"mplay_message_count", {"me"}, 2},
      {"mplay_message_count", {"nobody"}, 0},
      {"mplay_message_count", {id + 1}, 0},
      {"mplay_message_receive", {"nobody"}, 0},
      {"mplay_message_receive", {0}, 1},
      {"mplay_message_id", {}, 7},
      {"mplay_message_value", {}, "hello"},
      {"mplay_message_player", {}, id},
      {"mplay_message_name", {}, "me"},
      {"mplay_message_receive", {id}, 1},
      {"mplay_message_id", {}, 4294967295.0},  // ids are 32 bits: -1 wraps
      {"mplay_message_value", {}, 2.5},
      {"mplay_message_receive", {0}, 0},
  });

  // A 40000-byte string arrives as its first 32000 bytes.
  ASSERT_EQ(Call("mplay_message_send", {id, 1, std::string(40000, 'z')}).real(), 1);
  ASSERT_EQ(Call("mplay_message_receive", {0}).real(), 1);
  EXPECT_EQ(Call("mplay_message_value").text().size(), 32000u);

  // The queue keeps 4000 unread messages and drops the rest.
  for (int i = 0; i < 4001; ++i) Call("mplay_message_send", {id, i, i});
  EXPECT_EQ(Call("mplay_message_count", {0}).real(), 4000);
  // Clearing a sender with no messages still returns 1 and removes nothing, so the count stays at
  // 4000.
  EXPECT_EQ(Call("mplay_message_clear", {id + 1}).real(), 1);
  EXPECT_EQ(Call("mplay_message_count", {0}).real(), 4000);
  EXPECT_EQ(Call("mplay_message_clear", {"me"}).real(), 1);
  EXPECT_EQ(Call("mplay_message_count", {0}).real(), 0);

  // Data at index 5 was never written and reads as 0. Index 1000000 is accepted; 1000001 and -1
  // are refused both for writing and for reading.
  CheckTable({
      {"mplay_data_write", {3, "three"}, 1},
      {"mplay_data_read", {3}, "three"},
      {"mplay_data_read", {5}, 0},
      {"mplay_data_mode", {1}, 1},
      {"mplay_data_write", {1000000, 9}, 1},
      {"mplay_data_read", {1000000}, 9},
      {"mplay_data_write", {1000001, 9}, 0},
      {"mplay_data_write", {-1, 9}, 0},
      {"mplay_data_read", {1000001}, 0},
      {"mplay_data_read", {-1}, 0},
  });

  // The queue and the shared data outlive the session, though nothing is
  // received without one.
  Call("mplay_message_send", {id, 11, "kept"});
  // Ending the session keeps the queued "kept" message, so the count is 1, but receive returns 0
  // until a session exists again. The shared data written above also survives.
  EXPECT_EQ(Call("mplay_session_end").real(), 1);
  CheckTable({
      {"mplay_session_status", {}, 0},
      {"mplay_player_find", {}, 0},
      {"mplay_player_name", {0}, ""},
      {"mplay_message_receive", {0}, 0},
      {"mplay_message_count", {0}, 1},
      {"mplay_data_read", {3}, "three"},
  });
  // A new session, created with 0 as its second argument, makes the kept message receivable again.
  ASSERT_EQ(Call("mplay_session_create", {"solo", 0, "me"}).real(), 1);
  EXPECT_EQ(Call("mplay_message_receive", {0}).real(), 1);
  EXPECT_EQ(Call("mplay_message_value").str(), "kept");
}

TEST_F(MplayFunctions, SessionsAreLookedAfterWhileTheGameWaits) {
  ASSERT_EQ(Call("mplay_init_tcpip", {Address()}).real(), 1);
  ASSERT_EQ(Call("mplay_session_create", {"waiting", 0, "host"}).real(), 1);
  // Only the wait between steps lets the host answer and admit the player.
  auto wait = [] { WaitMicroseconds(2000); };
  auto found = Find(wait);
  ASSERT_EQ(found.size(), 1u);
  // The guest joins through JoinSession rather than through mplay_ calls, so it acts as a second
  // player beside the in-process host.
  auto player = JoinSession(found[0], GetGameData().game_guid, "guest", nullptr, wait);
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->Send(0, GameDatagram{kMessage, 3, RValue("hi")}, true));
  // Up to 500 rounds of servicing the guest and waiting 1000 microseconds. The loop stops as soon
  // as the host counts a message from "guest".
  for (int i = 0; i < 500 && Call("mplay_message_count", {"guest"}).real() == 0; ++i) {
    player->Service();
    WaitMicroseconds(1000);
  }
  ASSERT_EQ(Call("mplay_message_receive", {"guest"}).real(), 1);
  EXPECT_EQ(Call("mplay_message_name").str(), "guest");
  // The host sees two players: itself at index 0 and the guest at index 1.
  EXPECT_EQ(Call("mplay_player_find").real(), 2);
  EXPECT_EQ(Call("mplay_player_name", {1}).str(), "guest");
  EXPECT_EQ(GetMultiplayer().dropped(), 0u);
}

TEST_F(MplayFunctions, IpAddressIsDottedOrEmpty) {
  std::string ip = Call("mplay_ipaddress").str();
  // The call returns an empty string when there is no address to report; otherwise it must be four
  // dot-separated numbers.
  if (!ip.empty()) {
    EXPECT_THAT(ip, ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"));
  }
}

}  // namespace
}  // namespace lx::mplay

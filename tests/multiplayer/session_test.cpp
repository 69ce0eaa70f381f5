// Sessions in one process over the loopback address: a host and players
// that find it, join, talk, leave and see it end; and peers that send what
// they should not, whose datagrams are dropped and counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/session.h"
#include "platform/network.h"

namespace lx::mplay {
namespace {

using platform::kLoopbackIp;
using platform::NetAddress;
using platform::NetEvent;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

struct Arrival {
  uint32_t sender;
  uint8_t kind;
  uint32_t id;
  std::string text;
};

// Collects what a session delivers.
struct Inbox {
  std::vector<Arrival> got;
  DatagramSink Sink() {
    return [this](uint32_t sender, GameDatagram&& d) {
      got.push_back({sender, d.kind, d.id, d.value.str()});
    };
  }
};

uint16_t FreePort() {
  auto socket = platform::GetNetwork().OpenDatagramSocket({kLoopbackIp, 0}, false, false);
  return socket ? socket->LocalAddress().port : 0;
}

GameGuid Guid(uint8_t tag) {
  GameGuid g{};
  g[0] = tag;
  g[15] = 0x5A;
  return g;
}

HostSettings Settings(const GameGuid& guid, uint32_t max_players = 0) {
  HostSettings s;
  s.guid = guid;
  s.session_name = "the room";
  s.max_players = max_players;
  s.player_name = "host";
  s.search = {kLoopbackIp, FreePort()};
  return s;
}

// Services the sessions until `done` holds or three seconds pass.
bool PumpUntil(std::vector<CSession*> sessions, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    for (CSession* s : sessions) s->Service();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

std::vector<std::string> Names(const CSession& s) {
  std::vector<std::string> names;
  for (const PlayerEntry& p : s.players()) names.push_back(p.name);
  return names;
}

GameDatagram Message(uint32_t id, const char* text) { return {kMessage, id, RValue(text)}; }

TEST(MplaySession, PlayersFindJoinAndTalkThroughTheHost) {
  const GameGuid guid = Guid(1);
  HostSettings settings = Settings(guid);
  Inbox host_in, a_in, b_in;
  // The host counts itself as a player, so the search below reports one player before anyone
  // joins.
  auto host = HostSession(settings, host_in.Sink());
  ASSERT_TRUE(host);
  // Finding and joining run on this thread, so they take a callback that services the host while
  // they wait; without it the host would never answer.
  auto serve_host = [&] { host->Service(); };

  auto found = FindSessions(guid, {kLoopbackIp, settings.search.port}, 2000, serve_host);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "the room");
  EXPECT_EQ(found[0].players, 1u);
  EXPECT_EQ(found[0].host.ip, kLoopbackIp);

  // The host services only itself here, since Alice is the only one joining.
  auto a = JoinSession(found[0], guid, "alice", a_in.Sink(), serve_host);
  ASSERT_TRUE(a);
  // Alice is serviced during Bob's join too, so she hears from the host that Bob arrived.
  auto b = JoinSession(found[0], guid, "bob", b_in.Sink(), [&] {
    host->Service();
    a->Service();
  });
  ASSERT_TRUE(b);
  // Bob's join returns once he is welcomed, but Alice learns of him only after more rounds of
  // servicing, so this waits on her list.
  ASSERT_TRUE(PumpUntil({host.get(), a.get(), b.get()}, [&] { return a->players().size() == 3; }));

  // Everyone sees themselves first, then the others in the order they came.
  EXPECT_EQ(Names(*host), (std::vector<std::string>{"host", "alice", "bob"}));
  EXPECT_EQ(Names(*a), (std::vector<std::string>{"alice", "host", "bob"}));
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"bob", "host", "alice"}));
  const uint32_t h = host->local_id(), ia = a->local_id(), ib = b->local_id();
  EXPECT_NE(h, 0u);
  EXPECT_NE(ia, 0u);
  EXPECT_NE(ib, 0u);
  EXPECT_NE(ia, ib);
  // Index 1 is the host for Alice, because each list puts the local player first and then the
  // others in the order they came.
  EXPECT_EQ(a->players()[1].id, h);

  EXPECT_TRUE(a->Send(ib, Message(1, "a to b"), true));
  // A destination of 0 addresses every other player.
  EXPECT_TRUE(a->Send(0, Message(2, "a to all"), true));
  EXPECT_TRUE(host->Send(ia, Message(3, "host to a"), true));
  // This message is sent with the last flag false and is still expected to arrive below.
  EXPECT_TRUE(b->Send(h, Message(4, "b to host"), false));
  // A player may address herself; Bob's own message lands in his inbox.
  EXPECT_TRUE(b->Send(ib, Message(5, "b to b"), true));
  EXPECT_TRUE(host->Send(0, GameDatagram{kDataUpdate, 9, RValue("shared")}, true));
  // An id that names no player is refused at the sender, by a player and by the host alike.
  EXPECT_FALSE(a->Send(777, Message(6, "to nobody"), true));
  EXPECT_FALSE(host->Send(777, Message(6, "to nobody"), true));

  // Expected totals: the host gets "a to all" and "b to host" (2); Alice gets "host to a" and the
  // update (2); Bob gets "a to b", "a to all", "b to b" and the update (4).
  ASSERT_TRUE(PumpUntil({host.get(), a.get(), b.get()}, [&] {
    return host_in.got.size() == 2 && a_in.got.size() == 2 && b_in.got.size() == 4;
  }));
  // Who sent what; the order holds only between datagrams of one sender.
  auto seen = [&](const Inbox& in) {
    std::vector<std::string> t;
    for (const Arrival& x : in.got) {
      std::string who = x.sender == h    ? "host"
                        : x.sender == ia ? "alice"
                        : x.sender == ib ? "bob"
                                         : "?";
      t.push_back(who + (x.kind == kDataUpdate ? " sets " + std::to_string(x.id) + ": " : ": ") +
                  x.text);
    }
    return t;
  };
  // A message to all reaches all but its sender.
  EXPECT_THAT(seen(host_in), UnorderedElementsAre("alice: a to all", "bob: b to host"));
  // Both of Alice's arrivals come from the host, so their order is fixed and ElementsAre can check
  // it.
  EXPECT_THAT(seen(a_in), ElementsAre("host: host to a", "host sets 9: shared"));
  EXPECT_THAT(seen(b_in), UnorderedElementsAre("bob: b to b", "alice: a to b", "alice: a to all",
                                               "host sets 9: shared"));
  const std::vector<std::string> b_seen = seen(b_in);
  auto at = [&](const char* text) { return std::find(b_seen.begin(), b_seen.end(), text); };
  // "a to b" was sent before "a to all" by the same sender, so its iterator must come first in
  // Bob's list.
  EXPECT_LT(at("alice: a to b"), at("alice: a to all"));

  // Alice leaves: the host and Bob see her go.
  a->Close();
  // Close takes effect locally at once, before any servicing.
  EXPECT_FALSE(a->open());
  // Alice is no longer serviced; the host must notice her leaving and pass it on to Bob.
  ASSERT_TRUE(PumpUntil({host.get(), b.get()}, [&] { return b->players().size() == 2; }));
  EXPECT_EQ(Names(*host), (std::vector<std::string>{"host", "bob"}));
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"bob", "host"}));
  // Alice's old id no longer names a player, so the send is refused.
  EXPECT_FALSE(b->Send(ia, Message(7, "to alice"), true));

  // The host ends the session: Bob is left alone in it and can send to no one.
  host->Close();
  // Only Bob is serviced, since the host has closed; he must notice the end by himself and close.
  ASSERT_TRUE(PumpUntil({b.get()}, [&] { return !b->open(); }));
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"bob"}));
  EXPECT_FALSE(b->Send(0, Message(8, "anyone?"), true));
  // None of the ordinary traffic above counts as dropped on any of the three sessions.
  EXPECT_EQ(host->dropped() + a->dropped() + b->dropped(), 0u);
}

TEST(MplaySession, OnlyTheSameGameFindsAndJoinsSessionsWithRoom) {
  const GameGuid guid = Guid(2);
  // A limit of 2 leaves room for the host and exactly one player.
  HostSettings settings = Settings(guid, 2);
  Inbox in;
  auto host = HostSession(settings, in.Sink());
  ASSERT_TRUE(host);
  auto serve_host = [&] { host->Service(); };
  const NetAddress target{kLoopbackIp, settings.search.port};

  // A search for another game's guid gets no answer within its 300 wait.
  EXPECT_TRUE(FindSessions(Guid(3), target, 300, serve_host).empty());
  auto found = FindSessions(guid, target, 2000, serve_host);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].max_players, 2u);

  // Another game that knows the address is refused.
  EXPECT_FALSE(JoinSession(found[0], Guid(3), "intruder", nullptr, serve_host));
  auto a = JoinSession(found[0], guid, "alice", nullptr, serve_host);
  ASSERT_TRUE(a);
  // Now full: no longer shown, and refused.
  EXPECT_TRUE(FindSessions(guid, target, 300, serve_host).empty());
  EXPECT_FALSE(JoinSession(found[0], guid, "bob", nullptr, [&] {
    host->Service();
    a->Service();
  }));
  // Bob's refused join is not added to the list and is not counted as a drop.
  EXPECT_EQ(host->players().size(), 2u);
  EXPECT_EQ(host->dropped(), 0u);
}

TEST(MplaySession, NothingAnswersWhereNoSessionIs) {
  auto start = std::chrono::steady_clock::now();
  // No one listens on a fresh port, and the service callback may be null; the empty result must
  // come long before two seconds.
  EXPECT_TRUE(FindSessions(Guid(4), {kLoopbackIp, FreePort()}, 200, nullptr).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Joining where no host listens gives up within its time.
  FoundSession nowhere;
  nowhere.host = {kLoopbackIp, FreePort()};
  // The last argument is the join's own wait limit.
  EXPECT_FALSE(JoinSession(nowhere, Guid(4), "x", nullptr, nullptr, 300));
}

// A peer that speaks the session's packets by hand.
class RawPeer {
 public:
  RawPeer() : endpoint_(platform::GetNetwork().OpenEndpoint({{kLoopbackIp, 0}, 4, 40000})) {}

  // The session must be serviced for the handshake to finish, which is why waiting goes through
  // Wait.
  bool Connect(const NetAddress& to, CSession& other) {
    peer_ = endpoint_->Connect(to);
    return Wait(other, [&](const NetEvent& e) { return e.kind == NetEvent::kConnected; });
  }
  void Send(const std::vector<uint8_t>& bytes) { endpoint_->Send(peer_, bytes, true); }
  void Send(const Packet& p) { Send(EncodePacket(p)); }
  // Services `other` until an event matches.
  bool Wait(CSession& other, const std::function<bool(const NetEvent&)>& match) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    NetEvent e;
    while (std::chrono::steady_clock::now() < end) {
      other.Service();
      if (endpoint_->Poll(e, 1)) {
        // A peer handle of 0 means none is known yet, so the first connected event fills it in.
        if (e.kind == NetEvent::kConnected && peer_ == 0) peer_ = e.peer;
        if (match(e)) return true;
      }
    }
    return false;
  }
  // Events other than received data, and data that does not decode, never match.
  bool WaitFor(CSession& other, PacketType type) {
    return Wait(other, [&](const NetEvent& e) {
      auto p = DecodePacket(e.data);
      return e.kind == NetEvent::kReceived && p && p->type == type;
    });
  }
  platform::NetEndpoint& endpoint() { return *endpoint_; }

 private:
  std::unique_ptr<platform::NetEndpoint> endpoint_;
  platform::PeerHandle peer_ = 0;
};

// The player field is read as the addressee when the host receives this and as the sender when a
// player does, as the tests below use it.
Packet GamePacket(uint32_t player, const char* text) {
  Packet p = MakePacket(PacketType::kGame, player);
  p.datagram = Message(1, text);
  return p;
}

TEST(MplaySession, TheHostDropsAndCountsWhatPeersMayNotSend) {
  const GameGuid guid = Guid(5);
  HostSettings settings = Settings(guid);
  Inbox in;
  auto host = HostSession(settings, in.Sink());
  ASSERT_TRUE(host);
  auto found =
      FindSessions(guid, {kLoopbackIp, settings.search.port}, 2000, [&] { host->Service(); });
  ASSERT_EQ(found.size(), 1u);

  RawPeer rogue;
  ASSERT_TRUE(rogue.Connect(found[0].host, *host));
  rogue.Send(std::vector<uint8_t>{0xFF, 1, 2});  // no packet at all
  rogue.Send(GamePacket(0, "before joining"));   // a game packet before joining
  Packet join = MakePacket(PacketType::kJoin);
  join.guid = guid;
  join.name = "rogue";
  rogue.Send(join);
  // The welcome must arrive first so the packets after it test a player that has already joined.
  ASSERT_TRUE(rogue.WaitFor(*host, PacketType::kWelcome));
  rogue.Send(join);                                    // joining twice
  rogue.Send(GamePacket(999, "to nobody"));            // to a player that does not exist
  rogue.Send(MakePacket(PacketType::kPlayerLeft, 1));  // only the host says who left
  rogue.Send(MakePacket(PacketType::kSessionEnded));   // nor does a player end it
  // Addressed to 0, this reaches the host's inbox.
  rogue.Send(GamePacket(0, "fine"));
  // The checks below assume the host handles the rogue's packets in the order sent, so when "fine"
  // arrives the six before it have been counted.
  ASSERT_TRUE(PumpUntil({host.get()}, [&] { return !in.got.empty(); }));
  EXPECT_EQ(in.got.size(), 1u);
  EXPECT_EQ(in.got[0].text, "fine");
  // The host records the rogue's assigned id as the sender, not the 0 in the packet.
  EXPECT_EQ(in.got[0].sender, host->players()[1].id);
  // Six drops: the bad bytes, the early game packet, the second join, the packet to 999, the
  // player-left and the session-ended packets.
  EXPECT_EQ(host->dropped(), 6u);
  // Joining twice still lists the rogue once.
  EXPECT_EQ(Names(*host), (std::vector<std::string>{"host", "rogue"}));
}

TEST(MplaySession, APlayerDropsAndCountsWhatTheHostMayNotSend) {
  const GameGuid guid = Guid(6);
  auto listener = platform::GetNetwork().OpenEndpoint({{kLoopbackIp, 0}, 4, 40000});
  ASSERT_TRUE(listener);
  FoundSession fake;
  fake.host = listener->LocalAddress();

  // A host by hand: welcomes the player as id 2 next to itself, id 1.
  platform::PeerHandle peer = 0;
  // Each received packet is answered with a welcome for id 2, whose count is 1, followed by one
  // player-joined packet for id 1 named "host".
  auto play_host = [&] {
    NetEvent e;
    while (listener->Poll(e, 0)) {
      if (e.kind != NetEvent::kReceived) continue;
      // The handle is kept so the test can send to the player later.
      peer = e.peer;
      Packet welcome = MakePacket(PacketType::kWelcome, 2);
      welcome.count = 1;
      listener->Send(peer, EncodePacket(welcome), true);
      Packet joined = MakePacket(PacketType::kPlayerJoined, 1);
      joined.name = "host";
      listener->Send(peer, EncodePacket(joined), true);
    }
  };
  Inbox in;
  auto player = JoinSession(fake, guid, "alice", in.Sink(), play_host);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->local_id(), 2u);

  auto send = [&](const Packet& p) { listener->Send(peer, EncodePacket(p), true); };
  // Each of these eight sends must be dropped: an unknown sender, herself, 0, her own leaving, a
  // leaving by someone never joined, a second id 1, a second welcome and the raw bytes below.
  send(GamePacket(77, "from nobody"));
  send(GamePacket(2, "from herself"));
  send(GamePacket(0, "from the system"));
  send(MakePacket(PacketType::kPlayerLeft, 2));  // herself
  send(MakePacket(PacketType::kPlayerLeft, 8));  // never joined
  Packet again = MakePacket(PacketType::kPlayerJoined, 1);
  again.name = "twin";
  send(again);                                // already there
  send(MakePacket(PacketType::kWelcome, 3));  // welcomed twice
  listener->Send(peer, std::vector<uint8_t>{1, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0}, true);
  send(GamePacket(1, "from the host"));
  ASSERT_TRUE(PumpUntil({player.get()}, [&] { return !in.got.empty(); }));
  EXPECT_EQ(in.got.size(), 1u);
  EXPECT_EQ(in.got[0].text, "from the host");
  EXPECT_EQ(player->dropped(), 8u);
  // The "twin" packet neither adds a player nor renames the host.
  EXPECT_EQ(Names(*player), (std::vector<std::string>{"alice", "host"}));
  // No dropped packet closes the session.
  EXPECT_TRUE(player->open());
}

}  // namespace
}  // namespace lx::mplay

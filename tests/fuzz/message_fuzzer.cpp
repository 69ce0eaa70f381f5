// Fuzz target of the multiplayer datagrams. The whole input goes to every
// decoder: what decodes must encode back to the same bytes. Then the input,
// cut into records, plays a network: datagrams from peers and searchers
// reach a hosted session, or a host's datagrams reach a joining player.
// Nothing may crash, and the players' list must stay sound.
//
// Records: 1 byte (bits 0-1 what, bits 2-3 the peer), 2 bytes length
// (little-endian), then the datagram. What: 0 connect, 1 disconnect,
// 2 datagram from the peer, 3 datagram to the search socket.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>

#include "multiplayer/message_codec.h"
#include "multiplayer/session.h"
#include "multiplayer/session_packets.h"
#include "platform/network.h"

namespace {

using lx::platform::NetAddress;
using lx::platform::NetEvent;
using lx::platform::PeerHandle;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <typename Decode, typename Encode>
void RoundTrip(std::span<const uint8_t> bytes, Decode decode, Encode encode) {
  if (auto decoded = decode(bytes)) {
    std::vector<uint8_t> again = encode(*decoded);
    Check(again.size() == bytes.size() && std::equal(again.begin(), again.end(), bytes.begin()));
  }
}

struct Script {
  std::deque<NetEvent> events;
  std::deque<std::vector<uint8_t>> searches;
};

class FakeEndpoint : public lx::platform::NetEndpoint {
 public:
  explicit FakeEndpoint(Script& script) : script_(script) {}
  NetAddress LocalAddress() const override { return {lx::platform::kLoopbackIp, 4000}; }
  PeerHandle Connect(const NetAddress&) override { return 1; }
  bool Send(PeerHandle, std::span<const uint8_t> data, bool) override {
    Check(data.size() <= lx::mplay::kMaxPacketBytes);
    return true;
  }
  bool Poll(NetEvent& event, int) override {
    if (script_.events.empty()) {
      // A joining player hears no more: its host went away.
      event = NetEvent{NetEvent::kDisconnected, 1, {}, true};
      return !ended_++;
    }
    event = std::move(script_.events.front());
    script_.events.pop_front();
    return true;
  }
  void Disconnect(PeerHandle) override {}
  void Close(int) override {}

 private:
  Script& script_;
  int ended_ = 0;
};

class FakeSocket : public lx::platform::DatagramSocket {
 public:
  explicit FakeSocket(Script& script) : script_(script) {}
  NetAddress LocalAddress() const override { return {lx::platform::kLoopbackIp, 4001}; }
  bool SendTo(const NetAddress&, std::span<const uint8_t>) override { return true; }
  bool ReceiveFrom(NetAddress& from, std::vector<uint8_t>& data, int) override {
    if (script_.searches.empty()) return false;
    from = {lx::platform::kLoopbackIp, 5000};
    data = std::move(script_.searches.front());
    script_.searches.pop_front();
    return true;
  }

 private:
  Script& script_;
};

class FakeNetwork : public lx::platform::Network {
 public:
  Script script;
  std::unique_ptr<lx::platform::NetEndpoint> OpenEndpoint(
      const lx::platform::EndpointOptions&) override {
    return std::make_unique<FakeEndpoint>(script);
  }
  std::unique_ptr<lx::platform::DatagramSocket> OpenDatagramSocket(const NetAddress&, bool,
                                                                   bool) override {
    return std::make_unique<FakeSocket>(script);
  }
  std::optional<uint32_t> Resolve(const std::string&) override { return std::nullopt; }
  std::optional<uint32_t> LocalIpAddress() override { return std::nullopt; }
};

void CheckPlayers(const lx::mplay::CSession& session) {
  const auto& players = session.players();
  Check(!players.empty() && players[0].id == session.local_id());
  std::set<uint32_t> ids;
  for (const auto& p : players) {
    Check(p.id != 0 && ids.insert(p.id).second && p.name.size() <= lx::mplay::kMaxNameBytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lx::mplay;
  std::span<const uint8_t> input(data, size);
  RoundTrip(input, DecodeDatagram, [](const GameDatagram& d) { return EncodeDatagram(d); });
  RoundTrip(input, DecodePacket, EncodePacket);
  RoundTrip(input, DecodeQuery, EncodeQuery);
  RoundTrip(input, DecodeReply, EncodeReply);
  if (size == 0) return 0;

  auto network = std::make_unique<FakeNetwork>();
  Script& script = network->script;
  const bool host = data[0] & 1;
  for (size_t pos = 1; pos + 3 <= size;) {
    const uint8_t what = data[pos] & 3;
    const PeerHandle peer = host ? 1 + ((data[pos] >> 2) & 3) : 1;
    size_t length = data[pos + 1] | (size_t{data[pos + 2]} << 8);
    pos += 3;
    length = std::min(length, size - pos);
    std::vector<uint8_t> bytes(data + pos, data + pos + length);
    pos += length;
    if (what == 0) script.events.push_back({NetEvent::kConnected, peer, {}, true});
    if (what == 1) script.events.push_back({NetEvent::kDisconnected, peer, {}, true});
    if (what == 2) script.events.push_back({NetEvent::kReceived, peer, std::move(bytes), true});
    if (what == 3) script.searches.push_back(std::move(bytes));
  }
  lx::platform::InstallNetwork(std::move(network));

  size_t delivered = 0;
  auto sink = [&](uint32_t sender, GameDatagram&& d) {
    Check(sender != 0 && (d.kind != kDataUpdate || d.id <= kMaxDataIndex));
    ++delivered;
  };
  std::unique_ptr<CSession> session;
  if (host) {
    HostSettings settings;
    settings.player_name = "host";
    settings.max_players = 3;
    settings.search = {lx::platform::kLoopbackIp, 4001};
    session = HostSession(settings, sink);
  } else {
    FoundSession found;
    found.host = {lx::platform::kLoopbackIp, 4000};
    // The join ends when the script runs out, so the time limit is never met.
    session = JoinSession(found, GameGuid{}, "player", sink, nullptr, 60000);
  }
  if (session) {
    session->Service();
    CheckPlayers(*session);
    session->Send(0, GameDatagram{kMessage, 1, lx::RValue("x")}, true);
    session->Close();
  }
  lx::platform::InstallNetwork(nullptr);
  return 0;
}

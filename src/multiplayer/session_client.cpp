// A joined player's side of a session: one connection, to the host.
#include <algorithm>

#include "multiplayer/session.h"
#include "platform/platform.h"

namespace lx::mplay {

namespace {

// Bounds one Service call, so a flood of arriving packets cannot hold up the game step.
constexpr int kMostEventsPerService = 4096;

class JoinedSession : public CSession {
 public:
  JoinedSession(DatagramSink sink, std::unique_ptr<platform::NetEndpoint> endpoint,
                platform::PeerHandle host)
      : CSession(std::move(sink)), endpoint_(std::move(endpoint)), host_(host) {}

  ~JoinedSession() override { Close(); }

  bool is_host() const override { return false; }

  // Connects, asks to join and waits for the welcome and the players.
  bool Join(const GameGuid& guid, const std::string& player_name, const IdleWork& idle,
            int timeout_ms) {
    // The name is cut to kMaxNameBytes; the local player's entry gets this cut name on welcome.
    player_name_ = player_name.substr(0, kMaxNameBytes);
    platform::Clock& clock = platform::GetClock();
    const int64_t end = clock.Microseconds() + int64_t{timeout_ms} * 1000;
    platform::NetEvent event;
    // The join moves from kConnecting to kAsked on connect, when the request is sent, then to
    // kWelcomed on the welcome, and to kJoined once every existing player has been announced. A
    // refusal or a lost host sets kFailed and ends the wait early.
    while (state_ != kJoined && state_ != kFailed && clock.Microseconds() < end) {
      if (idle) idle();
      if (!endpoint_->Poll(event, 5)) continue;
      // The connect event counts only in kConnecting; any later one goes to Handle, which ignores
      // it.
      if (event.kind == platform::NetEvent::kConnected && state_ == kConnecting) {
        Packet join = MakePacket(PacketType::kJoin);
        join.guid = guid;
        join.name = player_name_;
        endpoint_->Send(host_, EncodePacket(join), true);
        state_ = kAsked;
      } else {
        Handle(event);
      }
    }
    // On a timeout or failure the endpoint closes without waiting and open_ is cleared, so the
    // destructor's Close does nothing more.
    if (state_ != kJoined) {
      open_ = false;
      endpoint_->Close(0);
      return false;
    }
    return true;
  }

  bool Send(uint32_t to, const GameDatagram& datagram, bool guaranteed) override {
    if (!open_) return false;
    // A datagram to the local id is delivered at once through an encode/decode round trip and
    // never goes over the network.
    if (to == local_id_) {
      DeliverLocally(datagram);
      return true;
    }
    if (to != 0 && !HasPlayer(to)) return false;
    // The packet carries the receiver's id; the host puts the sender's id in its place before
    // passing it on.
    Packet packet = MakePacket(PacketType::kGame, to);
    packet.datagram = datagram;
    return endpoint_->Send(host_, EncodePacket(packet), guaranteed);
  }

  void Service() override {
    if (!open_) return;
    platform::NetEvent event;
    // Stops early once an event has closed the session, since Lost closes the endpoint.
    for (int n = 0; n < kMostEventsPerService && open_ && endpoint_->Poll(event, 0); ++n) {
      Handle(event);
    }
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    endpoint_->Close(kCloseTimeoutMs);
  }

 private:
  enum State { kConnecting, kAsked, kWelcomed, kJoined, kFailed };

  void Handle(const platform::NetEvent& event) {
    // Only events from the host peer count.
    if (event.peer != host_) return;
    if (event.kind == platform::NetEvent::kDisconnected) {
      Lost();
    } else if (event.kind == platform::NetEvent::kReceived) {
      auto packet = DecodePacket(event.data);
      // Packets that fail to decode and packets that Accept refuses are both counted as dropped.
      if (!packet || !Accept(*packet)) Drop();
    }
  }

  // False when the packet makes no sense here and now.
  bool Accept(Packet& p) {
    switch (p.type) {
      case PacketType::kWelcome:
        if (state_ != kAsked) return false;
        local_id_ = p.player;
        // count is how many players the host already had; the join completes once that many
        // entries besides the local one are in players_. Example: count 2 needs players_ to reach
        // size 3.
        expected_ = p.count;
        players_ = {{local_id_, player_name_}};
        state_ = kWelcomed;
        CheckJoined();
        return true;
      case PacketType::kRefused:
        if (state_ != kAsked) return false;
        state_ = kFailed;
        return true;
      case PacketType::kPlayerJoined:
        if (state_ != kWelcomed && state_ != kJoined) return false;
        // A repeated announcement of the same id is refused, which keeps ids unique in players_.
        if (HasPlayer(p.player)) return false;
        players_.push_back({p.player, std::move(p.name)});
        CheckJoined();
        return true;
      case PacketType::kPlayerLeft: {
        // Only known other players may leave; the local player is never removed this way.
        if (state_ != kJoined || p.player == local_id_ || !HasPlayer(p.player)) return false;
        std::erase_if(players_, [&](const PlayerEntry& e) { return e.id == p.player; });
        return true;
      }
      case PacketType::kSessionEnded:
        // A session end that arrives before the join completes is counted as dropped.
        if (state_ != kJoined) return false;
        Lost();
        return true;
      case PacketType::kGame:
        // Only from another player that is in the session.
        if (state_ != kJoined || p.player == local_id_ || !HasPlayer(p.player)) return false;
        Deliver(p.player, std::move(p.datagram));
        return true;
      case PacketType::kJoin:
        return false;
    }
    return false;
  }

  void CheckJoined() {
    // The + 1 counts the local player.
    if (state_ == kWelcomed && players_.size() >= size_t{expected_} + 1) state_ = kJoined;
  }

  void Lost() {
    // Losing the host during the join only fails the join; Join then closes the endpoint.
    if (state_ != kJoined) {
      state_ = kFailed;
      return;
    }
    // The local player stays, alone.
    open_ = false;
    // Keeps players_[0], the local player, since players() lists the local player first.
    players_.resize(1);
    endpoint_->Close(0);
  }

  std::unique_ptr<platform::NetEndpoint> endpoint_;
  platform::PeerHandle host_;
  std::string player_name_;
  State state_ = kConnecting;
  uint32_t expected_ = 0;
};

}  // namespace

std::unique_ptr<CSession> JoinSession(const FoundSession& session, const GameGuid& guid,
                                      const std::string& player_name, DatagramSink sink,
                                      const IdleWork& idle, int timeout_ms) {
  platform::EndpointOptions options;
  options.bind = {BindAddressFor(session.host.ip), 0};
  options.max_peers = 1;
  options.max_packet = kMaxPacketBytes;
  auto endpoint = platform::GetNetwork().OpenEndpoint(options);
  if (!endpoint) return nullptr;
  platform::PeerHandle host = endpoint->Connect(session.host);
  // A zero handle means the connection could not be started.
  if (host == 0) return nullptr;
  auto joined = std::make_unique<JoinedSession>(std::move(sink), std::move(endpoint), host);
  if (!joined->Join(guid, player_name, idle, timeout_ms)) return nullptr;
  return joined;
}

}  // namespace lx::mplay

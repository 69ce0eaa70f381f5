// The host's side of a session.
#include <algorithm>
#include <map>

#include "multiplayer/session.h"
#include "platform/platform.h"

namespace lx::mplay {

namespace {

// A peer that connected but has not asked to join by then is sent away.
constexpr int64_t kJoinWaitUs = 5000000;
// ENet-style endpoints refuse more peers than they were opened for.
constexpr size_t kMostPeers = 4095;
// Peers that may be connecting while the session is full.
constexpr size_t kSparePeers = 8;
// Work done per Service call is bounded, so a flood cannot stall the game.
constexpr int kMostEventsPerService = 4096;

// players_ holds the host first, with id 1, then admitted players. peer_players_ maps each joined
// peer to its id. waiting_ holds connected peers until they ask to join or are sent away.
class HostedSession : public CSession {
 public:
  HostedSession(const HostSettings& settings, DatagramSink sink,
                std::unique_ptr<platform::NetEndpoint> endpoint,
                std::unique_ptr<platform::DatagramSocket> search)
      : CSession(std::move(sink)),
        settings_(settings),
        endpoint_(std::move(endpoint)),
        search_(std::move(search)),
        instance_(RandomTag()) {
    // The host takes id 1 and next_id_ becomes 2. Since next_id_ only grows, no id is reused
    // within a session.
    local_id_ = next_id_++;
    players_.push_back({local_id_, settings.player_name.substr(0, kMaxNameBytes)});
  }

  ~HostedSession() override { Close(); }

  bool is_host() const override { return true; }

  bool Send(uint32_t to, const GameDatagram& datagram, bool guaranteed) override {
    if (!open_) return false;
    if (to == local_id_) {
      DeliverLocally(datagram);
      return true;
    }
    if (to != 0 && !HasPlayer(to)) return false;
    // The host's own id goes in the packet because peers read the player field of a game packet as
    // its sender.
    Packet packet = MakePacket(PacketType::kGame, local_id_);
    packet.datagram = datagram;
    // Relay reaches joined peers only, never the host's own sink.
    return Relay(to, 0, EncodePacket(packet), guaranteed);
  }

  void Service() override {
    if (!open_) return;
    // Each service answers pending searches, handles at most kMostEventsPerService events, then
    // sends away peers that waited too long to ask.
    AnswerSearches();
    platform::NetEvent event;
    for (int n = 0; n < kMostEventsPerService && endpoint_->Poll(event, 0); ++n) Handle(event);
    SendAwaySlowPeers();
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    std::vector<uint8_t> ended = EncodePacket(MakePacket(PacketType::kSessionEnded));
    // Only joined peers are sent the end; waiting peers get nothing before the close.
    for (const auto& [peer, id] : peer_players_) endpoint_->Send(peer, ended, true);
    endpoint_->Close(kCloseTimeoutMs);
    peer_players_.clear();
    waiting_.clear();
    // Once the search socket is gone, the ended session answers no more searches; open_ being
    // false keeps Service from reaching it.
    search_.reset();
  }

 private:
  void AnswerSearches() {
    platform::NetAddress from;
    std::vector<uint8_t> data;
    // Reads without waiting, and at most kMostEventsPerService queries per call.
    for (int n = 0; n < kMostEventsPerService && search_->ReceiveFrom(from, data, 0); ++n) {
      auto query = DecodeQuery(data);
      if (!query) {
        Drop();
        continue;
      }
      // Only sessions of the same game that still have room are shown.
      if (query->guid != settings_.guid || Full()) continue;
      // The reply carries the query's nonce, so the searcher can match it, and the endpoint's
      // port, where players connect.
      SessionReply reply{settings_.guid,
                         query->nonce,
                         instance_,
                         endpoint_->LocalAddress().port,
                         static_cast<uint32_t>(players_.size()),
                         settings_.max_players,
                         settings_.host_may_move,
                         settings_.session_name};
      search_->SendTo(from, EncodeReply(reply));
    }
  }

  bool Full() const {
    // max_players counts the host: with 4, three others may join.
    return settings_.max_players > 0 && players_.size() >= settings_.max_players;
  }

  void Handle(const platform::NetEvent& event) {
    switch (event.kind) {
      case platform::NetEvent::kConnected:
        // A connected peer is not a player until its join request is admitted; this time starts
        // its kJoinWaitUs wait.
        waiting_[event.peer] = platform::GetClock().Microseconds();
        break;
      case platform::NetEvent::kDisconnected:
        waiting_.erase(event.peer);
        if (auto it = peer_players_.find(event.peer); it != peer_players_.end()) {
          uint32_t id = it->second;
          peer_players_.erase(it);
          std::erase_if(players_, [id](const PlayerEntry& p) { return p.id == id; });
          // The others are told the player left; the departed peer is already out of
          // peer_players_.
          Relay(0, 0, EncodePacket(MakePacket(PacketType::kPlayerLeft, id)), true);
        }
        break;
      case platform::NetEvent::kReceived:
        Receive(event.peer, event.data, event.guaranteed);
        break;
      case platform::NetEvent::kNone:
        break;
    }
  }

  void Receive(platform::PeerHandle peer, const std::vector<uint8_t>& data, bool guaranteed) {
    auto packet = DecodePacket(data);
    if (!packet) return Drop();
    // A waiting peer's first packet must be a join; anything else is dropped, and the peer keeps
    // waiting.
    if (waiting_.count(peer)) {
      if (packet->type != PacketType::kJoin) return Drop();
      return Admit(peer, *packet);
    }
    auto sender = peer_players_.find(peer);
    if (sender == peer_players_.end() || packet->type != PacketType::kGame) return Drop();
    const uint32_t from = sender->second, to = packet->player;
    // to names the receiver; a packet for an unknown receiver is dropped.
    if (to != 0 && !HasPlayer(to)) return Drop();
    // Broadcasts and packets addressed to the host reach the host's own sink, with the sender's
    // id.
    if (to == 0 || to == local_id_) {
      GameDatagram copy = packet->datagram;
      Deliver(from, std::move(copy));
    }
    if (to == local_id_) return;
    // Passed on with the sender in place of the receiver.
    packet->player = from;
    // Passing the sender's peer as except keeps a broadcast from echoing back to the sender.
    Relay(to, peer, EncodePacket(*packet), guaranteed);
  }

  void Admit(platform::PeerHandle peer, const Packet& join) {
    waiting_.erase(peer);
    // A refusal gives its reason, then the peer is disconnected; either way, the peer is already
    // out of waiting_.
    if (join.guid != settings_.guid || Full()) {
      Packet refused = MakePacket(PacketType::kRefused);
      refused.reason =
          join.guid != settings_.guid ? RefusedReason::kOtherGame : RefusedReason::kFull;
      endpoint_->Send(peer, EncodePacket(refused), true);
      endpoint_->Disconnect(peer);
      return;
    }
    const uint32_t id = next_id_++;
    Packet welcome = MakePacket(PacketType::kWelcome, id);
    // count tells the joiner how many announcements to wait for before it counts as joined; the
    // count includes the host.
    welcome.count = static_cast<uint32_t>(players_.size());
    endpoint_->Send(peer, EncodePacket(welcome), true);
    for (const PlayerEntry& p : players_) {
      Packet joined = MakePacket(PacketType::kPlayerJoined, p.id);
      joined.name = p.name;
      endpoint_->Send(peer, EncodePacket(joined), true);
    }
    // Announced to the others before the new peer enters peer_players_, so the new player learns
    // of itself only through the welcome.
    Packet joined = MakePacket(PacketType::kPlayerJoined, id);
    joined.name = join.name;
    Relay(0, 0, EncodePacket(joined), true);
    peer_players_[peer] = id;
    players_.push_back({id, join.name});
  }

  // To one player's peer, or to every player's peer but `except` for 0.
  bool Relay(uint32_t to, platform::PeerHandle except, const std::vector<uint8_t>& bytes,
             bool guaranteed) {
    // Every send is tried even after one fails. The result is false if any send failed, and true
    // when no peer matched.
    bool ok = true;
    for (const auto& [peer, id] : peer_players_) {
      if (peer == except || (to != 0 && id != to)) continue;
      ok = endpoint_->Send(peer, bytes, guaranteed) && ok;
    }
    return ok;
  }

  void SendAwaySlowPeers() {
    const int64_t now = platform::GetClock().Microseconds();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      // kJoinWaitUs is 5000000 us, so a peer that connected at t=0 is sent away at the first
      // service after 5 s.
      if (now - it->second > kJoinWaitUs) {
        endpoint_->Disconnect(it->first);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }

  HostSettings settings_;
  std::unique_ptr<platform::NetEndpoint> endpoint_;
  std::unique_ptr<platform::DatagramSocket> search_;
  uint32_t instance_;
  uint32_t next_id_ = 1;
  std::map<platform::PeerHandle, uint32_t> peer_players_;  // joined peers
  std::map<platform::PeerHandle, int64_t> waiting_;        // connected at, not joined yet
};

}  // namespace

std::unique_ptr<CSession> HostSession(const HostSettings& settings, DatagramSink sink) {
  platform::Network& network = platform::GetNetwork();
  // Searches are answered on settings.search; the endpoint binds the same ip on a port the system
  // picks.
  auto search = network.OpenDatagramSocket(settings.search, true, false);
  if (!search) return nullptr;
  platform::EndpointOptions options;
  options.bind = {settings.search.ip, 0};
  // The host is not a peer, so there are max_players - 1 peers plus kSparePeers for joins still in
  // progress. For 4 players that gives 11, capped at kMostPeers.
  options.max_peers = settings.max_players > 0
                          ? std::min<size_t>(settings.max_players - 1 + kSparePeers, kMostPeers)
                          : kMostPeers;
  options.max_packet = kMaxPacketBytes;
  auto endpoint = network.OpenEndpoint(options);
  if (!endpoint) return nullptr;
  return std::make_unique<HostedSession>(settings, std::move(sink), std::move(endpoint),
                                         std::move(search));
}

}  // namespace lx::mplay

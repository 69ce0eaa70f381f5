/*
 * Implements the platform network over ENet. EnetNetwork initializes the library for as long as it
 * lives and hands out endpoints, raw datagram sockets and address lookups. An endpoint owns one
 * ENet host and gives each peer it adopts a small handle, kept both in peers_ and in the peer's
 * own data field, so that ENet events can be mapped back to handles. Connect or an incoming
 * connection adopts a peer, Poll turns ENet events into NetEvents, and a disconnect event or Close
 * drops the handle. Guaranteed data goes reliably on channel 0 and the rest on channel 1.
 */
#include "platform/enet/enet_network.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>

namespace lx::platform {

namespace {

// Send picks the channel from `guaranteed`, and Poll reports data as guaranteed exactly when it
// arrived on channel 0.
constexpr size_t kChannels = 2;  // 0 guaranteed, 1 unguaranteed
// Passed to enet_peer_timeout in Adopt: a peer that stops answering is dropped after somewhere
// between 10 and 30 seconds.
constexpr enet_uint32 kPeerTimeoutMinMs = 10000;
constexpr enet_uint32 kPeerTimeoutMaxMs = 30000;

ENetAddress ToEnet(const NetAddress& a) {
  ENetAddress e{};
  e.host = htonl(a.ip);
  e.port = a.port;
  return e;
}

NetAddress FromEnet(const ENetAddress& e) { return NetAddress{ntohl(e.host), e.port}; }

// The handle Adopt stored in the peer's data, or 0 for a peer never adopted or whose data was
// cleared on disconnect.
PeerHandle HandleOf(const ENetPeer* peer) {
  return static_cast<PeerHandle>(reinterpret_cast<uintptr_t>(peer->data));
}

class EnetEndpoint : public NetEndpoint {
 public:
  explicit EnetEndpoint(ENetHost* host) : host_(host) {}
  ~EnetEndpoint() override { enet_host_destroy(host_); }

  NetAddress LocalAddress() const override { return FromEnet(host_->address); }

  // Returns at once with the handle while the connection is pending; Poll later reports kConnected
  // under the same handle, and Send fails until then. 0 when the host has no free peer.
  PeerHandle Connect(const NetAddress& address) override {
    ENetAddress to = ToEnet(address);
    ENetPeer* peer = enet_host_connect(host_, &to, kChannels, 0);
    if (!peer) return 0;
    return Adopt(peer);
  }

  // Unknown handles, peers not yet connected and data above maximumPacketSize (max_packet from the
  // options) are refused. The packet is destroyed here only when enet_peer_send refuses it, and
  // the flush sends it now instead of at the next Poll.
  bool Send(PeerHandle handle, std::span<const uint8_t> data, bool guaranteed) override {
    auto it = peers_.find(handle);
    if (it == peers_.end() || it->second->state != ENET_PEER_STATE_CONNECTED) return false;
    if (data.size() > host_->maximumPacketSize) return false;
    ENetPacket* packet =
        enet_packet_create(data.data(), data.size(), guaranteed ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(it->second, guaranteed ? 0 : 1, packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    enet_host_flush(host_);
    return true;
  }

  // Returns the first event worth reporting and skips the others; timeout_ms of zero or less only
  // looks at what is already waiting.
  bool Poll(NetEvent& event, int timeout_ms) override {
    ENetEvent e;
    enet_uint32 wait = timeout_ms > 0 ? static_cast<enet_uint32>(timeout_ms) : 0;
    while (enet_host_service(host_, &e, wait) > 0) {
      wait = 0;  // the time is spent once, however many events are skipped
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          // Connections we started already have their handle; others are new.
          auto it = peers_.find(HandleOf(e.peer));
          PeerHandle handle =
              it != peers_.end() && it->second == e.peer ? it->first : Adopt(e.peer);
          event = NetEvent{NetEvent::kConnected, handle, {}, true};
          return true;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          PeerHandle handle = HandleOf(e.peer);
          // Cleared so that the peer slot, when ENet reuses it, no longer carries the old handle.
          e.peer->data = nullptr;
          if (handle == 0) continue;
          peers_.erase(handle);
          event = NetEvent{NetEvent::kDisconnected, handle, {}, true};
          return true;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          PeerHandle handle = HandleOf(e.peer);
          // The data is copied before the packet is destroyed; the packet is destroyed even when
          // the event is skipped.
          std::vector<uint8_t> data(e.packet->data, e.packet->data + e.packet->dataLength);
          enet_packet_destroy(e.packet);
          if (handle == 0) continue;
          event = NetEvent{NetEvent::kReceived, handle, std::move(data), e.channelID == 0};
          return true;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    return false;
  }

  void Disconnect(PeerHandle handle) override {
    auto it = peers_.find(handle);
    // The peer stays in peers_ until Poll sees its disconnect event; packets already queued go out
    // first.
    if (it != peers_.end()) enet_peer_disconnect_later(it->second, 0);
  }

  // Asks every peer to leave, then services the host in 5 ms slices until all have confirmed or
  // the time is up. With timeout_ms 0 the loop never runs and every peer is reset.
  void Close(int timeout_ms) override {
    for (auto& [handle, peer] : peers_) enet_peer_disconnect_later(peer, 0);
    enet_host_flush(host_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    ENetEvent e;
    while (!peers_.empty() && std::chrono::steady_clock::now() < deadline) {
      if (enet_host_service(host_, &e, 5) <= 0) continue;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        peers_.erase(HandleOf(e.peer));
        e.peer->data = nullptr;
      }
    }
    // Whoever did not answer in time is dropped without a word.
    for (auto& [handle, peer] : peers_) {
      peer->data = nullptr;
      enet_peer_reset(peer);
    }
    peers_.clear();
  }

 private:
  // Handles count up from 1 and skip 0 when they wrap, because 0 means no peer.
  PeerHandle Adopt(ENetPeer* peer) {
    PeerHandle handle = next_handle_++;
    if (next_handle_ == 0) next_handle_ = 1;
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    peers_[handle] = peer;
    // Games look after their sessions between steps; a long sleep or a
    // dialog should not cost them the connection.
    enet_peer_timeout(peer, 0, kPeerTimeoutMinMs, kPeerTimeoutMaxMs);
    return handle;
  }

  ENetHost* host_;
  std::unordered_map<PeerHandle, ENetPeer*> peers_;
  PeerHandle next_handle_ = 1;
};

// The socket is non-blocking (set in OpenDatagramSocket); the local address is read once, after
// binding, so it holds the port actually bound.
class EnetDatagramSocket : public DatagramSocket {
 public:
  explicit EnetDatagramSocket(ENetSocket socket) : socket_(socket) {
    ENetAddress a{};
    if (enet_socket_get_address(socket_, &a) == 0) local_ = FromEnet(a);
  }
  ~EnetDatagramSocket() override { enet_socket_destroy(socket_); }

  NetAddress LocalAddress() const override { return local_; }

  bool SendTo(const NetAddress& to, std::span<const uint8_t> data) override {
    ENetAddress a = ToEnet(to);
    ENetBuffer buffer{const_cast<uint8_t*>(data.data()), data.size()};
    // True only when the whole datagram was sent.
    return enet_socket_send(socket_, &a, &buffer, 1) == static_cast<int>(data.size());
  }

  // A receive that finds nothing waits on the socket for what is left of the time, then tries
  // again. With timeout_ms 0, one attempt is made and false returned.
  bool ReceiveFrom(NetAddress& from, std::vector<uint8_t>& data, int timeout_ms) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      buffer_.resize(kMaxDatagramBytes);
      ENetBuffer buffer{buffer_.data(), buffer_.size()};
      ENetAddress a{};
      int n = enet_socket_receive(socket_, &a, &buffer, 1);
      if (n > 0) {
        from = FromEnet(a);
        data.assign(buffer_.begin(), buffer_.begin() + n);
        return true;
      }
      // n < 0: an error or a datagram too long for the buffer; either way
      // nothing to hand on, so wait for the next one.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      if (enet_socket_wait(socket_, &condition, static_cast<enet_uint32>(left)) != 0) return false;
    }
  }

 private:
  ENetSocket socket_;
  NetAddress local_;
  std::vector<uint8_t> buffer_;
};

class EnetNetwork : public Network {
 public:
  // When initialization fails, ready_ stays false and every open or lookup returns nothing.
  EnetNetwork() : ready_(enet_initialize() == 0) {}
  ~EnetNetwork() override {
    if (ready_) enet_deinitialize();
  }

  std::unique_ptr<NetEndpoint> OpenEndpoint(const EndpointOptions& options) override {
    if (!ready_) return nullptr;
    ENetAddress bind = ToEnet(options.bind);
    // A max_peers of 0 becomes 1; bandwidth limits of 0 mean none.
    size_t peers = std::clamp<size_t>(options.max_peers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    ENetHost* host = enet_host_create(&bind, peers, kChannels, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = options.max_packet;
    // Room for a few datagrams in flight per peer, no more.
    host->maximumWaitingData = options.max_packet * 64;
    return std::make_unique<EnetEndpoint>(host);
  }

  std::unique_ptr<DatagramSocket> OpenDatagramSocket(const NetAddress& bind, bool shared,
                                                     bool broadcast) override {
    if (!ready_) return nullptr;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return nullptr;
    ENetAddress a = ToEnet(bind);
    // The first step that fails stops the chain, and the socket is destroyed.
    bool ok = enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1) == 0 &&
              (!shared || enet_socket_set_option(s, ENET_SOCKOPT_REUSEADDR, 1) == 0) &&
              (!broadcast || enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1) == 0) &&
              enet_socket_bind(s, &a) == 0;
    if (!ok) {
      enet_socket_destroy(s);
      return nullptr;
    }
    return std::make_unique<EnetDatagramSocket>(s);
  }

  std::optional<uint32_t> Resolve(const std::string& host) override {
    if (!ready_ || host.empty()) return std::nullopt;
    ENetAddress a{};
    // A dotted address is parsed first and only otherwise looked up as a name; the result is in
    // host order.
    if (enet_address_set_host_ip(&a, host.c_str()) != 0 &&
        enet_address_set_host(&a, host.c_str()) != 0) {
      return std::nullopt;
    }
    return ntohl(a.host);
  }

  // The first IPv4 address found for this machine's host name. Passing one byte less than the
  // buffer keeps a terminating zero even when the name is cut short.
  std::optional<uint32_t> LocalIpAddress() override {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(list);
    return ip;
  }

 private:
  bool ready_;
};

}  // namespace

std::unique_ptr<Network> MakeEnetNetwork() { return std::make_unique<EnetNetwork>(); }

}  // namespace lx::platform

// The network seam: endpoints that keep connections to peers and carry
// guaranteed (delivered, in order) or unguaranteed datagrams to them, plain
// datagram sockets for finding sessions, and host-name lookups. IPv4 only.
// Nothing here knows about sessions or players; that is the multiplayer
// area's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lx::platform {

// An IPv4 address in host byte order (127.0.0.1 is 0x7F000001) and a port.
struct NetAddress {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

inline constexpr uint32_t kAnyIp = 0;
inline constexpr uint32_t kLoopbackIp = 0x7F000001;
inline constexpr uint32_t kBroadcastIp = 0xFFFFFFFF;

inline bool IsLoopback(uint32_t ip) { return (ip >> 24) == 127; }

// "a.b.c.d" of an address's ip.
std::string DottedQuad(uint32_t ip);

// A peer of an endpoint; never reused while the endpoint lives. 0 is none.
using PeerHandle = uint32_t;

struct NetEvent {
  enum Kind { kNone, kConnected, kDisconnected, kReceived };
  Kind kind = kNone;
  PeerHandle peer = 0;
  std::vector<uint8_t> data;  // kReceived: the datagram
  bool guaranteed = true;     // kReceived: how it was sent
};

class NetEndpoint {
 public:
  virtual ~NetEndpoint() = default;
  // The address it is bound to (with the port the system chose for port 0).
  virtual NetAddress LocalAddress() const = 0;
  // Starts connecting to a listening endpoint; a kConnected or kDisconnected
  // event for the handle follows. 0 when no connection can be started.
  virtual PeerHandle Connect(const NetAddress& address) = 0;
  // Sends to a connected peer. Guaranteed datagrams arrive, in the order
  // they were sent; unguaranteed ones may be lost.
  virtual bool Send(PeerHandle peer, std::span<const uint8_t> data, bool guaranteed) = 0;
  // The next event, waiting up to timeout_ms for one (0: no wait). False
  // when none came.
  virtual bool Poll(NetEvent& event, int timeout_ms) = 0;
  // Ends a peer's connection after what was sent to it has gone; its
  // kDisconnected event follows.
  virtual void Disconnect(PeerHandle peer) = 0;
  // Ends every connection, waiting up to timeout_ms for the peers to hear
  // of it. Events that arrive meanwhile are dropped.
  virtual void Close(int timeout_ms) = 0;
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;
  virtual NetAddress LocalAddress() const = 0;
  virtual bool SendTo(const NetAddress& to, std::span<const uint8_t> data) = 0;
  // One datagram, waiting up to timeout_ms for it. False when none came.
  // Datagrams longer than kMaxDatagramBytes are dropped.
  virtual bool ReceiveFrom(NetAddress& from, std::vector<uint8_t>& data, int timeout_ms) = 0;
};

inline constexpr size_t kMaxDatagramBytes = 65536;

struct EndpointOptions {
  NetAddress bind;           // port 0: any free port
  size_t max_peers = 1;      // connections in and out together
  size_t max_packet = 4096;  // longer datagrams from peers are refused
};

class Network {
 public:
  virtual ~Network() = default;
  virtual std::unique_ptr<NetEndpoint> OpenEndpoint(const EndpointOptions& options) = 0;
  // `shared` lets several sockets bind the same port (so that several
  // sessions on one machine hear a broadcast); `broadcast` allows sending
  // to the broadcast address.
  virtual std::unique_ptr<DatagramSocket> OpenDatagramSocket(const NetAddress& bind, bool shared,
                                                             bool broadcast) = 0;
  // A host name or dotted address; nullopt when it cannot be found.
  virtual std::optional<uint32_t> Resolve(const std::string& host) = 0;
  // The first IPv4 address of the local host name; nullopt when none.
  virtual std::optional<uint32_t> LocalIpAddress() = 0;
};

// The network in use (the ENet backend unless another was installed).
Network& GetNetwork();
// Replaces the network (tests); nullptr goes back to the default.
void InstallNetwork(std::unique_ptr<Network> network);

}  // namespace lx::platform

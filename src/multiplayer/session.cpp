/*
 * Holds what both session sides share, and the search for sessions. A search sends a query with
 * the game guid and a random nonce to the target, repeating it every 250 ms while it waits. Only
 * replies whose guid and nonce match are kept. A search of one host stops at the first good reply;
 * a broadcast one collects replies until the time runs out.
 */
#include "multiplayer/session.h"

#include <algorithm>
#include <random>

#include "platform/platform.h"

namespace lx::mplay {

bool CSession::HasPlayer(uint32_t id) const {
  return std::any_of(players_.begin(), players_.end(),
                     [id](const PlayerEntry& p) { return p.id == id; });
}

// A loopback target gets a loopback bind; every other target, broadcast included, binds every
// address.
uint32_t BindAddressFor(uint32_t target_ip) {
  return platform::IsLoopback(target_ip) ? platform::kLoopbackIp : platform::kAnyIp;
}

uint32_t RandomTag() {
  // One std::random_device is made and reused; each call draws a fresh value from it.
  static std::random_device device;
  return device();
}

std::vector<FoundSession> FindSessions(const GameGuid& guid, const platform::NetAddress& target,
                                       int time_limit_ms, const IdleWork& idle) {
  std::vector<FoundSession> found;
  const bool broadcast = target.ip == platform::kBroadcastIp;
  auto socket =
      platform::GetNetwork().OpenDatagramSocket({BindAddressFor(target.ip), 0}, false, broadcast);
  // Port 0 cannot be searched, so an empty list is returned without sending anything.
  if (!socket || target.port == 0) return found;

  const uint32_t nonce = RandomTag();
  const std::vector<uint8_t> query = EncodeQuery({guid, nonce});
  platform::Clock& clock = platform::GetClock();
  const int64_t start = clock.Microseconds();
  const int64_t end = start + int64_t{time_limit_ms} * 1000;
  // Asked again now and then, as a datagram may be lost.
  constexpr int64_t kRepeatUs = 250000;
  int64_t next_query = start;
  std::vector<uint8_t> data;
  platform::NetAddress from;
  // A list no game could show is not kept growing.
  constexpr size_t kMostSessions = 1000;
  // The clock is read again on each pass, so the loop ends on time even when no replies come.
  for (int64_t now = start; now < end && found.size() < kMostSessions; now = clock.Microseconds()) {
    if (now >= next_query) {
      socket->SendTo(target, query);
      next_query = now + kRepeatUs;
    }
    if (idle) idle();
    if (!socket->ReceiveFrom(from, data, 5)) continue;
    auto reply = DecodeReply(data);
    // An answer from elsewhere than the host asked is not trusted.
    if (!reply || reply->guid != guid || reply->nonce != nonce) continue;
    // A search of one host needs the reply to come from that host's ip; broadcast answers may come
    // from any machine.
    if (!broadcast && from.ip != target.ip) continue;
    // A host answering repeated queries is listed once, keyed by ip and session instance, so two
    // sessions on one machine both appear.
    bool known = std::any_of(found.begin(), found.end(), [&](const FoundSession& s) {
      return s.host.ip == from.ip && s.instance == reply->instance;
    });
    if (known) continue;
    // The join address takes its port from the reply, not from the search port the reply came
    // from.
    found.push_back(FoundSession{{from.ip, reply->port},
                                 reply->instance,
                                 std::move(reply->name),
                                 reply->players,
                                 reply->max_players,
                                 reply->host_may_move});
    if (!broadcast) break;
  }
  return found;
}

}  // namespace lx::mplay

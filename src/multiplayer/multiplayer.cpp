/*
 * Keeps one game-wide CMultiplayer, made on first use, that turns the mplay_ calls into
 * connection, session, player, message and shared-data work. InitTcpIp only records the host and
 * port. CreateSession or JoinSession then builds a CSession whose sink sends each arriving
 * datagram into the message queue or the shared data. Most reads call ProcessIncoming first, so
 * the session is serviced before the answer is taken. A hook on the main loop also services the
 * session between steps, at most once a millisecond. The player and session lists are snapshots
 * from the last FindPlayers or FindSessions, and later calls read them by index.
 */
#include "multiplayer/multiplayer.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

#include "data/game_data.h"
#include "platform/platform.h"
#include "world/main_loop.h"

namespace lx::mplay {

namespace {

// A function-local static, so the state exists only once something asks for it, and
// ResetMultiplayer can empty it.
std::unique_ptr<CMultiplayer>& Current() {
  static std::unique_ptr<CMultiplayer> state;
  return state;
}

GameGuid Guid() { return GetGameData().game_guid; }

// Sessions are looked after between steps and while the game waits, so that
// they answer searches and keep their connections even while game code
// calls no mplay_ function.
struct ServiceHook {
  // The hook that was installed before this one; it runs first, so earlier step work still
  // happens.
  std::function<void()> previous;
  void operator()() const {
    if (previous) previous();
    // The 1 ms interval keeps frequent hook calls from servicing the session every time; without a
    // session this does nothing.
    if (Current()) Current()->ProcessIncoming(/*at_most_every_ms=*/1);
  }
};

void ServiceBetweenSteps() {
  StepHooks& hooks = GetStepHooks();
  // Once is enough, unless the hooks were set anew since.
  if (hooks.process_messages.target<ServiceHook>()) return;
  // Wraps the existing hook rather than replacing it; the old one is moved into previous.
  hooks.process_messages = ServiceHook{std::move(hooks.process_messages)};
}

}  // namespace

CMultiplayer& GetMultiplayer() {
  std::unique_ptr<CMultiplayer>& state = Current();
  if (!state) {
    // The network first, so that it outlives the sessions at exit.
    platform::GetNetwork();
    state = std::make_unique<CMultiplayer>();
  }
  return *state;
}

void ResetMultiplayer() { Current().reset(); }

// Destruction closes any open session before the members go.
CMultiplayer::~CMultiplayer() { EndSession(); }

// Splits at the last colon. "host:7000" gives host "host" and port 7000, ":7000" gives an empty
// host, and text without a colon keeps kDefaultPort. An empty port, 0 or trailing non-digits fail;
// "h:70x" stops parsing at x and is refused.
bool CMultiplayer::InitTcpIp(std::string_view address) {
  if (kind_ != kNoConnection) return false;
  std::string_view host = address;
  uint16_t port = kDefaultPort;
  if (size_t colon = address.rfind(':'); colon != std::string_view::npos) {
    std::string_view digits = address.substr(colon + 1);
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value == 0 || value > 65535) {
      return false;
    }
    host = address.substr(0, colon);
    port = static_cast<uint16_t>(value);
  }
  // Nothing is resolved or opened yet; SearchTarget resolves the host each time a session is
  // searched for or created.
  host_ = std::string(host);
  port_ = port;
  kind_ = kTcpIp;
  ServiceBetweenSteps();
  return true;
}

bool CMultiplayer::End() {
  if (kind_ == kNoConnection) return false;
  EndSession();
  // host_ and port_ are kept; the next InitTcpIp overwrites them.
  kind_ = kNoConnection;
  return true;
}

// Without a host, the environment variable may name one; with neither, searches go to the
// broadcast address on port_. A name that fails to resolve gives nullopt.
std::optional<platform::NetAddress> CMultiplayer::SearchTarget() {
  std::string host = host_;
  if (host.empty()) {
    auto configured = platform::GetSystem().GetEnv(kSearchAddressVariable);
    if (!configured || configured->empty())
      return platform::NetAddress{platform::kBroadcastIp, port_};
    host = *configured;
  }
  auto ip = platform::GetNetwork().Resolve(host);
  if (!ip) return std::nullopt;
  return platform::NetAddress{*ip, port_};
}

DatagramSink CMultiplayer::MakeSink() {
  // The lambda keeps this; the sink lives in session_, which this object owns and resets in its
  // destructor.
  return [this](uint32_t sender, GameDatagram&& d) { OnDatagram(sender, std::move(d)); };
}

void CMultiplayer::OnDatagram(uint32_t sender, GameDatagram&& datagram) {
  if (sender == 0) return;  // from the system, not a player
  // Messages are queued by sender for ReceiveMessage; any other kind overwrites the shared value
  // at its id, so the last write wins.
  if (datagram.kind == kMessage) {
    queue_.Push({sender, datagram.id, std::move(datagram.value)});
  } else {
    data_.Set(datagram.id, datagram.value);
  }
}

bool CMultiplayer::CreateSession(std::string_view name, int64_t max_players,
                                 std::string_view player_name) {
  if (kind_ != kTcpIp || session_) return false;
  auto target = SearchTarget();
  HostSettings settings;
  settings.guid = Guid();
  settings.session_name = std::string(name);
  // Clamps to uint32: 0 or a negative count becomes 0, which means no limit, and 5000000000
  // becomes 4294967295.
  settings.max_players = max_players > 0 ? static_cast<uint32_t>(std::min<int64_t>(
                                               max_players, std::numeric_limits<uint32_t>::max()))
                                         : 0;
  settings.host_may_move = host_may_move_;
  settings.player_name = std::string(player_name);
  // Listens for searches on loopback when the search target is loopback, and otherwise on every
  // address; an unresolvable target also falls back to every address.
  settings.search = {target ? BindAddressFor(target->ip) : platform::kAnyIp, port_};
  session_ = HostSession(settings, MakeSink());
  if (!session_) return false;
  status_ = kCreated;
  return true;
}

int CMultiplayer::FindSessions() {
  // Cleared first, so a failed or connectionless search leaves an empty list and old indexes find
  // nothing.
  sessions_.clear();
  if (kind_ != kTcpIp) return 0;
  auto target = SearchTarget();
  if (!target) return 0;
  // Services any open session while the search waits.
  sessions_ = mplay::FindSessions(Guid(), *target, kSearchTimeMs, [this] { ProcessIncoming(); });
  return static_cast<int>(sessions_.size());
}

std::string CMultiplayer::SessionName(int64_t index) const {
  // Out-of-range indexes, negative ones included, give an empty name rather than failing.
  if (index < 0 || static_cast<uint64_t>(index) >= sessions_.size()) return "";
  return sessions_[static_cast<size_t>(index)].name;
}

bool CMultiplayer::JoinSession(int64_t index, std::string_view player_name) {
  if (kind_ != kTcpIp || session_) return false;
  if (index < 0 || static_cast<uint64_t>(index) >= sessions_.size()) return false;
  session_ = mplay::JoinSession(sessions_[static_cast<size_t>(index)], Guid(),
                                std::string(player_name), MakeSink(), nullptr);
  if (!session_) return false;
  status_ = kJoined;
  return true;
}

bool CMultiplayer::EndSession() {
  if (!session_) return false;
  session_->Close();
  // The ending session's drop count is kept, so dropped() keeps counting across sessions.
  dropped_before_ += session_->dropped();
  session_.reset();
  status_ = kNoSession;
  return true;
}

int CMultiplayer::FindPlayers() {
  // Services first, so joins and leaves that have already arrived are in the snapshot.
  ProcessIncoming();
  if (!session_) {
    players_.clear();
    return 0;
  }
  players_ = session_->players();
  return static_cast<int>(players_.size());
}

std::string CMultiplayer::PlayerName(int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= players_.size()) return "";
  return players_[static_cast<size_t>(index)].name;
}

uint32_t CMultiplayer::PlayerId(int64_t index) const {
  // 0 is never a player id, since hosts hand out ids from 1.
  if (index < 0 || static_cast<uint64_t>(index) >= players_.size()) return 0;
  return players_[static_cast<size_t>(index)].id;
}

std::optional<uint32_t> CMultiplayer::PlayerNamed(std::string_view name) {
  FindPlayers();
  for (const PlayerEntry& p : players_) {
    if (p.name == name) return p.id;
  }
  return std::nullopt;
}

bool CMultiplayer::WriteData(int64_t index, const RValue& value) {
  // The index is range-checked before the cast to uint32. The value goes to all other players (to
  // 0) and is stored locally only once sending succeeds, so a failed send leaves the local copy as
  // it was.
  if (!session_ || index < 0 || index > kMaxDataIndex) return false;
  GameDatagram update{kDataUpdate, static_cast<uint32_t>(index), value};
  if (!session_->Send(0, update, guaranteed_data_)) return false;
  data_.Set(index, value);
  return true;
}

RValue CMultiplayer::ReadData(int64_t index) {
  ProcessIncoming();
  return data_.Get(index);
}

bool CMultiplayer::SendMessage(uint32_t to, uint32_t id, const RValue& value, bool guaranteed) {
  if (!session_) return false;
  return session_->Send(to, GameDatagram{kMessage, id, value}, guaranteed);
}

bool CMultiplayer::ReceiveMessage(uint32_t from) {
  ProcessIncoming();
  if (!session_) return false;
  auto message = queue_.Take(from);
  if (!message) return false;
  // This is what current_message() returns until the next successful receive.
  current_ = std::move(*message);
  return true;
}

std::string CMultiplayer::CurrentSenderName() {
  FindPlayers();
  for (const PlayerEntry& p : players_) {
    if (p.id == current_.player) return p.name;
  }
  // A sender who has since left is no longer in players_.
  return "(unknown)";
}

int CMultiplayer::CountMessages(uint32_t from) {
  ProcessIncoming();
  return static_cast<int>(queue_.CountUnread(from));
}

void CMultiplayer::ClearMessages(uint32_t from) {
  ProcessIncoming();
  queue_.Clear(from);
}

std::string CMultiplayer::LocalIpAddress() {
  auto ip = platform::GetNetwork().LocalIpAddress();
  return ip ? platform::DottedQuad(*ip) : "";
}

void CMultiplayer::ProcessIncoming(int at_most_every_ms) {
  if (!session_) return;
  if (at_most_every_ms > 0) {
    const int64_t now = platform::GetClock().Microseconds();
    // Compares microseconds with milliseconds: with 1 ms, a call 800 us after the last returns at
    // once, and one 1000 us after runs.
    if (now - last_service_us_ < int64_t{at_most_every_ms} * 1000) return;
    last_service_us_ = now;
  }
  session_->Service();
}

uint64_t CMultiplayer::dropped() const {
  return dropped_before_ + (session_ ? session_->dropped() : 0);
}

}  // namespace lx::mplay

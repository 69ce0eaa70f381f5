// The bytes of game datagrams and of the session's own packets: what is
// written, and that anything malformed is refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/message_codec.h"
#include "multiplayer/session_packets.h"

namespace lx::mplay {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the parts in order, so a malformed case can be built from a valid prefix plus a shared
// tail, such as a six-byte header followed by the eight bytes of a real.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The expected bytes show the layout: one kind byte (1 for kMessage, 0 for kDataUpdate), then the
// four-byte id with its low byte first (0x04030201 becomes 1, 2, 3, 4), then one value flag (1 for
// a string, 0 for a real). A string follows with a four-byte length and its bytes; a real follows
// with eight bytes, low byte first.
TEST(MplayCodec, DatagramBytesAreLittleEndian) {
  EXPECT_EQ(EncodeDatagram({kMessage, 0x04030201, RValue("ab")}),
            (Bytes{1, 1, 2, 3, 4, 1, 2, 0, 0, 0, 'a', 'b'}));
  // 1.5 is 0x3FF8000000000000.
  EXPECT_EQ(EncodeDatagram({kDataUpdate, 7, RValue(1.5)}),
            (Bytes{0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
}

TEST(MplayCodec, DatagramsComeBackAsSent) {
  const RValue values[] = {RValue(0.0), RValue(-2.25), RValue(""), RValue("text"),
                           RValue(std::string(kMaxStringBytes, 'x'))};
  // Every value is sent under both kinds with kMaxDataIndex as the id. This covers the empty
  // string, a negative real and a string exactly at kMaxStringBytes.
  for (uint8_t kind : {kDataUpdate, kMessage}) {
    for (const RValue& v : values) {
      auto d = DecodeDatagram(EncodeDatagram({kind, kMaxDataIndex, v}));
      ASSERT_TRUE(d);
      EXPECT_EQ(d->kind, kind);
      EXPECT_EQ(d->id, kMaxDataIndex);
      // The kind, text and real are each compared, so a value that comes back as the other kind
      // fails even when one accessor still agrees.
      EXPECT_EQ(d->value.kind(), v.kind());
      EXPECT_EQ(d->value.text(), v.text());
      EXPECT_EQ(d->value.real(), v.real());
    }
  }
}

TEST(MplayCodec, LongStringsTravelAsTheirFirst32000Bytes) {
  std::string text(40000, 'a');
  // The 'b' sits at the last kept index, 31999, so the comparison passes only if the cut ends
  // exactly at 32000 bytes.
  text[31999] = 'b';
  auto d = DecodeDatagram(EncodeDatagram({kMessage, 1, RValue(text)}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->value.text(), text.substr(0, 32000));
}

TEST(MplayCodec, MalformedDatagramsAreRefused) {
  // Eight bytes of a real, low byte first. Each case below changes one thing around this valid
  // tail, so its name says what alone made it fail.
  const Bytes real_tail = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // "bytes after the real" shows that a datagram must end exactly where its value ends. The string
  // cases show the same for a string's declared length, and the limit is checked on the declared
  // length before any text is read.
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", {1, 0, 0, 0}},
      {"unknown kind", Join({{2, 0, 0, 0, 0, 0}, real_tail})},
      {"unknown value flag", Join({{1, 0, 0, 0, 0, 2}, real_tail})},
      {"real cut short", {1, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"bytes after the real", Join({{1, 0, 0, 0, 0, 0}, real_tail, {9}})},
      {"string shorter than its length", {1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 'a', 'b'}},
      {"string longer than its length", {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 'b'}},
      {"string length cut short", {1, 0, 0, 0, 0, 1, 3, 0}},
      {"string over the limit", Join({{1, 0, 0, 0, 0, 1, 0x01, 0x7D, 0, 0},  // 32001
                                      Bytes(32001, 'a')})},
      {"huge string length", {1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"data index past the end", Join({{0, 0x41, 0x42, 0x0F, 0, 0}, real_tail})},  // 1000001
      {"longer than a receive buffer", Bytes(33001, 0)},
  };
  // A malformed buffer must be refused whole, with no partly filled datagram coming back. The case
  // name is printed with any failure.
  for (const Case& c : cases) EXPECT_FALSE(DecodeDatagram(c.bytes)) << c.what;
}

TEST(MplayCodec, SessionPacketsComeBackAsSent) {
  std::vector<Packet> packets;
  // Each packet type is built with only the fields that type carries. The number passed to
  // MakePacket is the player, compared as d->player below.
  Packet game = MakePacket(PacketType::kGame, 12);
  game.datagram = {kMessage, 5, RValue("hi")};
  packets.push_back(game);
  Packet join = MakePacket(PacketType::kJoin);
  join.guid[0] = 9;
  join.guid[15] = 7;
  join.name = "alice";
  packets.push_back(join);
  Packet welcome = MakePacket(PacketType::kWelcome, 3);
  welcome.count = 2;
  packets.push_back(welcome);
  Packet refused = MakePacket(PacketType::kRefused);
  refused.reason = RefusedReason::kOtherGame;
  packets.push_back(refused);
  Packet joined = MakePacket(PacketType::kPlayerJoined, 4);
  joined.name = "bob";
  packets.push_back(joined);
  packets.push_back(MakePacket(PacketType::kPlayerLeft, 4));
  packets.push_back(MakePacket(PacketType::kSessionEnded));

  // SCOPED_TRACE prints the numeric type, so a failure names the packet that broke.
  for (const Packet& p : packets) {
    SCOPED_TRACE(static_cast<int>(p.type));
    Bytes bytes = EncodePacket(p);
    auto d = DecodePacket(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, p.type);
    EXPECT_EQ(d->player, p.player);
    EXPECT_EQ(d->count, p.count);
    EXPECT_EQ(d->reason, p.reason);
    EXPECT_EQ(d->guid, p.guid);
    EXPECT_EQ(d->name, p.name);
    // Only the datagram's text is compared here. The datagram's kind, id and real are covered by
    // the datagram tests above.
    EXPECT_EQ(d->datagram.value.text(), p.datagram.value.text());
    // One byte more or less is never the same packet.
    Bytes longer = bytes;
    // A trailing zero must be refused, so decoding has to consume the whole buffer. Popping the
    // one byte of the session-ended packet leaves an empty buffer, which is also refused.
    longer.push_back(0);
    EXPECT_FALSE(DecodePacket(longer));
    bytes.pop_back();
    EXPECT_FALSE(DecodePacket(bytes));
  }
}

TEST(MplayCodec, MalformedSessionPacketsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The first byte is the packet type; 0 and 8 lie outside the known types. Player 0 is refused in
  // welcome, joined and left packets. The game case carries a datagram whose kind byte 5 is
  // unknown, and the name case declares nine bytes but holds one.
  const Case cases[] = {
      {"empty", {}},
      {"unknown type", {0}},
      {"type past the last", {8}},
      {"welcome for player 0", {3, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"player 0 joined", {5, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"player 0 left", {6, 0, 0, 0, 0}},
      {"unknown refusal", {4, 3}},
      {"game packet with a bad datagram", {1, 1, 0, 0, 0, 5}},
      {"name longer than the packet", {5, 1, 0, 0, 0, 9, 0, 0, 0, 'a'}},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodePacket(c.bytes)) << c.what;
}

TEST(MplayCodec, SearchDatagramsAreCheckedWhole) {
  SessionQuery q;
  q.guid[3] = 1;
  q.nonce = 0xDEADBEEF;
  auto query = DecodeQuery(EncodeQuery(q));
  ASSERT_TRUE(query);
  EXPECT_EQ(query->guid, q.guid);
  EXPECT_EQ(query->nonce, q.nonce);

  SessionReply r;
  r.guid = q.guid;
  r.nonce = 5;
  r.instance = 6;
  r.port = 4000;
  r.players = 2;
  r.max_players = 8;
  r.host_may_move = true;
  r.name = "the room";
  Bytes reply_bytes = EncodeReply(r);
  auto reply = DecodeReply(reply_bytes);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->name, "the room");
  EXPECT_EQ(reply->port, 4000);
  EXPECT_EQ(reply->max_players, 8u);
  EXPECT_TRUE(reply->host_may_move);

  // A query is no reply, nor the other way round, and a cut or a changed
  // magic, version or port is refused.
  EXPECT_FALSE(DecodeReply(EncodeQuery(q)));
  EXPECT_FALSE(DecodeQuery(reply_bytes));
  Bytes bad = reply_bytes;
  // Byte 0 lies in the magic, so changing it alone must fail the check.
  bad[0] = 'M';
  EXPECT_FALSE(DecodeReply(bad));
  bad = reply_bytes;
  // Setting byte 4 to 2 gives the reply a version the decoder does not accept.
  bad[4] = 2;
  EXPECT_FALSE(DecodeReply(bad));
  // EncodeReply still writes a port of 0, but DecodeReply refuses it.
  r.port = 0;
  EXPECT_FALSE(DecodeReply(EncodeReply(r)));
  bad = EncodeQuery(q);
  // Losing the last byte of a query is refused, so the query's length is checked exactly as well.
  bad.pop_back();
  EXPECT_FALSE(DecodeQuery(bad));
}

}  // namespace
}  // namespace lx::mplay

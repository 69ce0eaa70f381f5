/*
 * Tests CStream, a byte buffer whose reads and writes share one position. It holds little-endian
 * primitives, length-prefixed strings, zlib blocks and optional images. Writes advance the
 * position, so a test seeks to 0 before reading back what it wrote, while a stream built from
 * bytes starts at 0. A read throws StreamReadError when it runs past the data, meets a negative or
 * too-large length, or inflates a damaged block.
 */
#include "data/stream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace lx {
namespace {

// Encodes the values with CStream itself and returns the bytes, giving raw input such as length
// prefixes and bool words for the read tests.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  CStream s;
  for (int32_t v : values) s.WriteInt(v);
  return s.TakeData();
}

TEST(Stream, PrimitivesRoundTripLittleEndian) {
  CStream s;
  s.WriteInt(-2);
  s.WriteReal(-1.5e300);
  s.WriteBool(true);
  s.WriteBool(false);
  s.WriteString(std::string("a\0b\xff", 4));
  s.WriteString("");
  // Each bool takes a 4-byte int and each string a 4-byte length before its bytes: 4 + 8 + 4 + 4 +
  // (4 + 4) + 4 = 32.
  EXPECT_EQ(s.size(), 4u + 8 + 4 + 4 + 8 + 4);
  // Integers are little-endian two's complement.
  EXPECT_EQ(s.data()[0], 0xFE);
  // -2 is 0xFFFFFFFE, so the low byte 0xFE comes first and the high byte 0xFF last.
  EXPECT_EQ(s.data()[3], 0xFF);

  s.Seek(0);
  EXPECT_EQ(s.ReadInt(), -2);
  EXPECT_EQ(s.ReadReal(), -1.5e300);
  EXPECT_TRUE(s.ReadBool());
  EXPECT_FALSE(s.ReadBool());
  EXPECT_EQ(s.ReadString(), std::string("a\0b\xff", 4));
  size_t before = s.position();
  EXPECT_EQ(s.ReadString(), "");
  EXPECT_EQ(s.position(), before + 4);  // an empty string is just its length
  EXPECT_TRUE(s.AtEnd());
}

TEST(Stream, BooleanIsTrueOnlyAbove0) {
  const std::pair<int32_t, bool> cases[] = {{0, false},
                                            {1, true},
                                            {2, true},
                                            {-1, false},
                                            {std::numeric_limits<int32_t>::min(), false},
                                            {std::numeric_limits<int32_t>::max(), true}};
  // Every non-positive word, down to the minimum int, reads as false; only 1 and above read as
  // true.
  for (auto [stored, expected] : cases) {
    CStream s(Ints({stored}));
    EXPECT_EQ(s.ReadBool(), expected) << stored;
  }
}

TEST(Stream, ReadsPastTheEndFail) {
  // Each starts at position 0 of a stream with too few bytes.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    void (*read)(CStream&);
  };
  // The string and block cases begin with a 4-byte length built by Ints, and a negative length
  // must throw. The image case gives a true presence flag with no block after it.
  const Case cases[] = {
      {"int from 3 bytes", {1, 2, 3}, [](CStream& s) { s.ReadInt(); }},
      {"real from 7 bytes", {1, 2, 3, 4, 5, 6, 7}, [](CStream& s) { s.ReadReal(); }},
      {"bool from nothing", {}, [](CStream& s) { s.ReadBool(); }},
      {"string longer than the data", Ints({5}), [](CStream& s) { s.ReadString(); }},
      {"negative string length", Ints({-1}), [](CStream& s) { s.ReadString(); }},
      {"block longer than the data", Ints({1, 0}), [](CStream& s) { s.ReadCompressed(); }},
      {"negative block length", Ints({-4}), [](CStream& s) { s.ReadCompressed(); }},
      {"image flag without block", Ints({1}), [](CStream& s) { s.ReadImage(); }},
      {"skip past the end", {1, 2}, [](CStream& s) { s.Skip(3); }},
  };
  for (const Case& c : cases) {
    CStream s(c.bytes);
    EXPECT_THROW(c.read(s), StreamReadError) << c.what;
  }
  CStream s(Ints({7}));
  s.Seek(100);  // beyond the end: reads fail, nothing breaks
  EXPECT_THROW(s.ReadInt(), StreamReadError);
}

TEST(Stream, CompressedBlockRoundTripAndDeterminism) {
  std::vector<uint8_t> content(100000);
  // i * 7 % 251 repeats every 251 bytes, so the content compresses well without being one repeated
  // byte.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 % 251);
  CStream a, b;
  a.WriteInt(42);
  a.WriteCompressed(content.data(), content.size());
  a.WriteInt(43);
  b.WriteInt(42);
  b.WriteCompressed(content.data(), content.size());
  b.WriteInt(43);
  // Two separate streams giving equal bytes shows the compressed output depends only on the input.
  EXPECT_EQ(a.data(), b.data());
  EXPECT_LT(a.size(), content.size());

  a.Seek(0);
  EXPECT_EQ(a.ReadInt(), 42);
  // The block comes back as a new stream at position 0 holding the inflated bytes, and the outer
  // stream moves past the length and the compressed bytes.
  CStream inner = a.ReadCompressed();
  EXPECT_EQ(inner.position(), 0u);
  EXPECT_EQ(inner.data(), content);
  EXPECT_EQ(a.ReadInt(), 43);  // the block consumed exactly its bytes

  // An empty block reads as an empty stream.
  CStream e;
  e.WriteCompressed(nullptr, 0);
  e.Seek(0);
  EXPECT_EQ(e.ReadCompressed().size(), 0u);
}

TEST(Stream, CorruptOrTruncatedBlocksFail) {
  std::vector<uint8_t> content(5000, 'x');
  CStream good;
  good.WriteCompressed(content.data(), content.size());
  // Drops the 4-byte length prefix, leaving raw zlib bytes to damage and rewrap with block().
  std::vector<uint8_t> zlib(good.data().begin() + 4, good.data().end());

  auto block = [](const std::vector<uint8_t>& bytes) {
    CStream s;
    s.WriteInt(static_cast<int32_t>(bytes.size()));
    s.WriteBytes(bytes.data(), bytes.size());
    s.Seek(0);
    return s;
  };
  std::vector<uint8_t> garbage = {0x12, 0x34, 0x56, 0x78, 0x9a};
  // Half the zlib bytes end mid-stream, so inflating must fail rather than yield partial data.
  std::vector<uint8_t> cut(zlib.begin(), zlib.begin() + zlib.size() / 2);
  std::vector<uint8_t> flipped = zlib;
  flipped[flipped.size() - 1] ^= 0xFF;  // checksum no longer matches
  for (const auto& bytes : {garbage, cut, flipped}) {
    CStream s = block(bytes);
    EXPECT_THROW(s.ReadCompressed(), StreamReadError);
  }
  // Reading straight into a buffer fails the same way when the block is short.
  CStream s = block(zlib);
  // One byte more than the block inflates to, so the read cannot fill the buffer.
  std::vector<uint8_t> out(content.size() + 1);
  EXPECT_THROW(s.ReadCompressedInto(out.data(), out.size()), StreamReadError);
}

TEST(Stream, ClaimsBeyondWhatABlockCanHoldFailBeforeAllocating) {
  CStream s;
  std::vector<uint8_t> small(10, 0);
  s.WriteCompressed(small.data(), small.size());
  s.Seek(0);
  // A few bytes of zlib data can never inflate to a gigabyte.
  EXPECT_THROW(s.CheckCompressedCanHold(size_t{1} << 30), StreamReadError);
  EXPECT_NO_THROW(s.CheckCompressedCanHold(10));
  EXPECT_EQ(s.position(), 0u);  // checking reads nothing
}

// Address-space limits do not mix with the address sanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define LX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LX_ASAN 1
#endif
#endif

#ifndef LX_ASAN
// A length of 2^31-1 in a 100-byte stream must fail at once, not by trying to
// allocate 2 GiB: under a 256 MiB address-space limit such an attempt would
// end in bad_alloc instead of the read error.
TEST(StreamDeathTest, HugeLengthsFailWithoutAllocating) {
  // The threadsafe style re-runs the test binary for each death test, so the address-space limit
  // set in the child never reaches the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](void (*read)(CStream&)) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
      if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // The first statm field is the process size in pages. With 4096-byte pages this allows the
    // current size plus 256 MiB, too little for a 2 GiB buffer. If statm cannot be read, the limit
    // is 256 MiB alone.
    limit.rlim_cur = pages * 4096 + (256ul << 20);
    setrlimit(RLIMIT_AS, &limit);
    std::vector<uint8_t> bytes(100, 0);
    int32_t huge = std::numeric_limits<int32_t>::max();
    std::memcpy(bytes.data(), &huge, 4);
    CStream s(bytes);
    // Exit code 0 means the read error came first, 2 that an allocation was tried and failed, 1
    // that the read returned; only 0 passes.
    try {
      read(s);
    } catch (const StreamReadError&) {
      std::exit(0);
    } catch (const std::bad_alloc&) {
      std::exit(2);
    }
    std::exit(1);
  };
  EXPECT_EXIT(run([](CStream& s) { s.ReadString(); }), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(run([](CStream& s) { s.ReadCompressed(); }), testing::ExitedWithCode(0), "");
}
#endif

TEST(Stream, BlockSizeLimitIsExactAndInherited) {
  std::vector<uint8_t> content(100000, 'z');
  CStream inner;
  inner.WriteCompressed(content.data(), content.size());
  CStream outer;
  outer.WriteCompressed(inner);
  // inner is much smaller than content, so the limits fall in three bands. Below inner.size() the
  // outer block, which inflates to inner's bytes, fails. From inner.size() to 99999 the outer
  // passes but the child's 100000 bytes fail. 100000 passes both, so each bound is inclusive.
  for (size_t limit : {content.size() - 1, content.size(), inner.size(), inner.size() - 1}) {
    CStream s(outer.data());
    s.set_max_block_size(limit);
    if (limit < inner.size()) {
      EXPECT_THROW(s.ReadCompressed(), StreamReadError) << limit;
      continue;
    }
    CStream child = s.ReadCompressed();
    EXPECT_EQ(child.max_block_size(), limit);
    if (limit < content.size()) {
      EXPECT_THROW(child.ReadCompressed(), StreamReadError) << limit;
    } else {
      EXPECT_EQ(child.ReadCompressed().size(), content.size());
    }
  }
  // ReadCompressedInto keeps the same limit: 100000 inflated bytes against 99999.
  CStream s(inner.data());
  s.set_max_block_size(content.size() - 1);
  std::vector<uint8_t> out(content.size());
  EXPECT_THROW(s.ReadCompressedInto(out.data(), out.size()), StreamReadError);
}

TEST(Stream, WritesAtThePositionOverwriteAndPad) {
  CStream s;
  s.WriteInt(1);
  s.WriteInt(2);
  s.Seek(0);
  s.WriteInt(9);
  EXPECT_EQ(s.size(), 8u);
  s.Seek(12);
  // Writing at 12 in an 8-byte stream pads bytes 8 to 11 with zeros before the int, giving 16
  // bytes.
  s.WriteInt(3);
  EXPECT_EQ(s.size(), 16u);
  s.Seek(0);
  EXPECT_EQ(s.ReadInt(), 9);
  EXPECT_EQ(s.ReadInt(), 2);
  EXPECT_EQ(s.ReadInt(), 0);  // the gap reads as zeros
  EXPECT_EQ(s.ReadInt(), 3);
}

TEST(Stream, ImagePrimitive) {
  CBitmap32 image(3, 2, 0xFF102030);
  image.Set(2, 1, 0x80FFFFFF);
  CStream s;
  s.WriteImage(&image);
  // A null image reads back as an empty optional.
  s.WriteImage(nullptr);
  // A present block that is no bitmap: absent, and the stream stays in step.
  s.WriteBool(true);
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'b', 'm', 'p'};
  s.WriteCompressed(junk, sizeof junk);
  s.WriteInt(77);

  s.Seek(0);
  auto read = s.ReadImage();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, image);
  EXPECT_FALSE(s.ReadImage().has_value());
  // ReadImage takes the flag and the whole block before finding it is no bitmap, so the 77 after
  // it still lines up.
  EXPECT_FALSE(s.ReadImage().has_value());
  EXPECT_EQ(s.ReadInt(), 77);
}

}  // namespace
}  // namespace lx

// The load stage against crafted game files: every message it can end with,
// the extraction of embedded files, and the progress it reports.
#include "data/game_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "data/unscramble.h"
#include "sample_game.h"

namespace lx {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  // mkdtemp replaces the six X characters, creates the directory and writes the result back into
  // pattern's buffer, which becomes the path.
  TempDir() {
    std::string pattern = testing::TempDir() + "lx_data_XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  // Removal goes through an error_code, so a failure in the destructor does not throw.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (fs::path(path_) / name).string(); }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// ---- A game file assembled field by field, independent of the writer ----

struct Body {
  // The defaults make a body the loader accepts; each test changes one field to reach one outcome.
  int32_t magic = kGameDataMagic;
  int32_t version = kGameDataVersion;
  int32_t settings_version = 600;
  // Section versions in file order: sounds .. rooms.
  std::vector<int32_t> sections = {400, 400, 400, 420, 400, 540, 500, 400, 420};
  bool failing_sprite = false;
  int32_t info_version = 600;
  int32_t library_version = 500;
  int32_t order_version = 540;
  int32_t order_count = 1;
  bool truncate_order = false;

  // Layout: magic, version, a flag, game id 77, a 16-byte id, the settings record, nine section
  // versions each followed by a count, two more ints, the game information record, the library
  // init code and the room order.
  CStream Build() const {
    CStream s;
    s.WriteInt(magic);
    s.WriteInt(version);
    s.WriteBool(false);
    s.WriteInt(77);
    for (int i = 0; i < 16; ++i) s.WriteBytes("\x5A", 1);
    CStream settings;
    GameSettings().Write(settings);
    settings.Seek(0);
    // Writing default settings and then seeking back replaces only the record's leading int, its
    // version, so the version can be set without touching the rest; the info record below is
    // handled the same way.
    settings.WriteInt(settings_version);
    s.WriteBytes(settings.data().data(), settings.size());
    for (size_t i = 0; i < sections.size(); ++i) {
      s.WriteInt(sections[i]);
      // The sprite section gets one existing record named 'spr' with inner version 541, which the
      // loader turns into a resource error.
      if (i == 1 && failing_sprite) {
        s.WriteInt(1);
        s.WriteBool(true);
        s.WriteString("spr");
        s.WriteInt(541);
        continue;
      }
      s.WriteInt(0);
    }
    s.WriteInt(100000);
    s.WriteInt(10000000);
    CStream info;
    GameInformation().Write(info);
    info.Seek(0);
    info.WriteInt(info_version);
    s.WriteBytes(info.data().data(), info.size());
    s.WriteInt(library_version);
    s.WriteInt(1);
    s.WriteString("lib();");
    s.WriteInt(order_version);
    s.WriteInt(order_count);
    // truncate_order writes the count but none of the ids, so the data ends where the loader still
    // expects room ids.
    if (!truncate_order) {
      for (int i = 0; i < order_count; ++i) s.WriteInt(i);
    }
    return s;
  }
};

struct Container {
  // With the defaults, files go to the temp folder (folder choice 1), are marked for removal and
  // do not overwrite existing files.
  int32_t magic = kContainerMagic;
  int32_t version = kContainerVersion;
  bool remove = true;
  bool overwrite = false;
  int32_t folder_choice = 1;
  std::string first_name = "D3DX8.dll";
  std::vector<std::pair<std::string, std::string>> files;
  int32_t inner_magic = kInnerMagic;
  int32_t seed = -987654;
  int32_t filler_a = 2;
  int32_t filler_b = 0;

  std::vector<uint8_t> Build(const CStream& body) const {
    // The inner block holds the magic, the two filler counts and their filler ints around the
    // seed, two reserved ints and then the body; a count of zero or below writes no filler ints.
    CStream inner;
    inner.WriteInt(inner_magic);
    inner.WriteInt(filler_a);
    inner.WriteInt(filler_b);
    for (int i = 0; i < filler_a; ++i) inner.WriteInt(1000 + i);
    inner.WriteInt(seed);
    inner.WriteInt(0);
    for (int i = 0; i < filler_b; ++i) inner.WriteInt(2000 + i);
    inner.WriteInt(0);
    // Scrambling starts at after_field_8 + 1, so the first byte of the reserved pair stays plain,
    // as the writer test checks on WriteGameFile's output.
    size_t after_field_8 = inner.position();
    inner.WriteInt(0x01010101);
    inner.WriteInt(0x01010101);
    inner.WriteBytes(body.data().data(), body.size());
    Scramble(inner, seed, static_cast<int64_t>(after_field_8) + 1, 0);

    CStream out;
    // The container starts at kContainerOffset, after filler bytes, with its header: magic,
    // version, remove flag, overwrite flag and folder choice.
    out.WriteBytes(std::string(kContainerOffset, 'M').data(), kContainerOffset);
    out.WriteInt(magic);
    out.WriteInt(version);
    out.WriteBool(remove);
    out.WriteBool(overwrite);
    out.WriteInt(folder_choice);
    // The first file always has the contents 'dll'. The embedded files follow as name plus
    // compressed contents, and the name READY ends the list before the compressed inner block.
    out.WriteString(first_name);
    out.WriteCompressed(reinterpret_cast<const uint8_t*>("dll"), 3);
    for (const auto& [name, text] : files) {
      out.WriteString(name);
      out.WriteCompressed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    out.WriteString("READY");
    out.WriteCompressed(inner);
    return out.TakeData();
  }
};

class GameFileTest : public testing::Test {
 protected:
  // Each load writes into the same data_, and files land in temp_ or cwd_ depending on the folder
  // choice; progress and messages are collected for the checks.
  LoadResult Load(std::vector<uint8_t> file) {
    LoadOptions options;
    options.temp_folder = temp_.path();
    options.current_dir = cwd_.path();
    options.progress = [this](int percent, std::string_view text) {
      progress_.emplace_back(percent, std::string(text));
    };
    options.show_message = [this](const std::string& text) { messages_.push_back(text); };
    return LoadGameFile(std::move(file), options, data_);
  }

  TempDir temp_, cwd_;
  GameData data_;
  std::vector<std::pair<int, std::string>> progress_;
  std::vector<std::string> messages_;
};

TEST_F(GameFileTest, AHandBuiltFileLoads) {
  Container c;
  c.files = {{"readme.txt", "hello"}};
  // Folder choice 1 puts readme.txt in temp_; the first file is written too, but only readme.txt
  // is listed for removal.
  LoadResult r = Load(c.Build(Body().Build()));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(data_.game_id, 77);
  EXPECT_EQ(data_.game_guid[15], 0x5A);
  EXPECT_EQ(data_.library_init_code, std::vector<std::string>{"lib();"});
  EXPECT_EQ(data_.room_order, std::vector<int32_t>{0});
  EXPECT_TRUE(r.remove_extracted_files);
  EXPECT_EQ(r.extracted_files, std::vector<std::string>{temp_ / "readme.txt"});
  EXPECT_EQ(ReadAll(temp_ / "readme.txt"), "hello");
  EXPECT_EQ(ReadAll(temp_ / "D3DX8.dll"), "dll");
}

TEST_F(GameFileTest, ContainerAndHeaderMessages) {
  const std::string kNotValid(kMessageNotValid), kWrongVersion(kMessageWrongVersion);
  struct Case {
    const char* what;
    Container container;
    Body body;
    std::string message;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::string message, auto change) {
    Case c{what, Container(), Body(), std::move(message)};
    change(c.container, c.body);
    cases.push_back(std::move(c));
  };
  // Each case breaks one field of an otherwise working file: a bad magic says not valid, and a bad
  // version says wrong version.
  add("container magic", kNotValid, [](Container& c, Body&) { c.magic = 13657614; });
  add("container version", kWrongVersion, [](Container& c, Body&) { c.version = 17303512; });
  add("inner magic", kNotValid, [](Container& c, Body&) { c.inner_magic = 1230601; });
  add("game data magic", kNotValid, [](Container&, Body& b) { b.magic = 1234320; });
  add("game data version", kWrongVersion, [](Container&, Body& b) { b.version = 599; });
  for (Case& c : cases) {
    LoadResult r = Load(c.container.Build(c.body.Build()));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
}

TEST_F(GameFileTest, FilesTooShortForTheContainerAreNotValid) {
  // Sizes from empty to just past the container offset all end before any progress is reported.
  for (size_t size : {size_t{0}, size_t{1000}, kContainerOffset - 1, kContainerOffset + 3}) {
    LoadResult r = Load(std::vector<uint8_t>(size, 0));
    EXPECT_EQ(r.message, kMessageNotValid) << size;
  }
  EXPECT_TRUE(progress_.empty());
}

TEST_F(GameFileTest, ResourceDataMessages) {
  std::vector<std::pair<std::string, Body>> cases;
  Body b;
  b.settings_version = 599;
  cases.emplace_back("settings version", b);
  const char* names[] = {"sounds", "sprites",    "backgrounds", "paths", "scripts",
                         "fonts",  "time lines", "objects",     "rooms"};
  // Adding 1 to one section version at a time makes each of the nine sections fail on its own.
  for (size_t i = 0; i < 9; ++i) {
    Body s;
    s.sections[i] += 1;
    cases.emplace_back(std::string(names[i]) + " section version", s);
  }
  b = Body();
  b.failing_sprite = true;
  cases.emplace_back("failing sprite record", b);
  b = Body();
  b.info_version = 601;
  cases.emplace_back("game information version", b);
  b = Body();
  b.library_version = 540;
  cases.emplace_back("library init code version", b);
  b = Body();
  b.order_version = 500;
  cases.emplace_back("room order version", b);
  b = Body();
  b.order_count = 0;
  cases.emplace_back("empty room order", b);
  // b is not reset here, so only the count differs from the empty-order case.
  b.order_count = -3;
  cases.emplace_back("negative room order count", b);
  for (const auto& [what, body] : cases) {
    LoadResult r = Load(Container().Build(body.Build()));
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(r.message, kMessageResourceError) << what;
    EXPECT_EQ(data_.room_order.size(), 0u) << what;  // a failed load leaves nothing
  }
}

TEST_F(GameFileTest, TruncatedOrCorruptDataSaysCorrupted) {
  std::vector<uint8_t> good = Container().Build(Body().Build());
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  cases.emplace_back("cut inside the game data block",
                     std::vector<uint8_t>(good.begin(), good.end() - 10));
  // kContainerOffset + 12 ends inside the 20-byte container header.
  cases.emplace_back("cut after the header",
                     std::vector<uint8_t>(good.begin(), good.begin() + kContainerOffset + 12));
  std::vector<uint8_t> flipped = good;
  // Twenty bytes from the end lie inside the compressed inner block, the last thing written.
  flipped[flipped.size() - 20] ^= 0x55;
  cases.emplace_back("damaged compressed data", flipped);
  Body cut;
  cut.order_count = 3;
  cut.truncate_order = true;
  cases.emplace_back("game data ends inside the room order", Container().Build(cut.Build()));
  for (const auto& [what, file] : cases) {
    LoadResult r = Load(file);
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(r.message, kMessageCorrupted) << what;
  }
}

TEST_F(GameFileTest, BlocksBeyondTheCallersLimitSayCorrupted) {
  std::vector<uint8_t> file = Container().Build(Body().Build());
  LoadOptions options;
  // Nothing is extracted, so this load needs no folders.
  options.extract_files = false;
  options.max_block_size = 64;  // the game data alone is larger
  EXPECT_EQ(LoadGameFile(file, options, data_).message, kMessageCorrupted);
  options.max_block_size = 1 << 20;
  EXPECT_TRUE(LoadGameFile(file, options, data_).ok);
}

TEST_F(GameFileTest, FirstFileThatCannotBeWrittenFailsBeforeAnySection) {
  std::vector<uint8_t> file = Container().Build(Body().Build());
  // An empty temp folder and one under a directory that does not exist both fail on writing
  // D3DX8.dll, before any progress is reported.
  for (std::string temp : {std::string(), temp_ / "missing/deeper"}) {
    LoadOptions options;
    options.temp_folder = temp;
    options.progress = [this](int p, std::string_view t) { progress_.emplace_back(p, t); };
    LoadResult r = LoadGameFile(file, options, data_);
    EXPECT_EQ(r.message, kMessageD3DX) << temp;
  }
  EXPECT_TRUE(progress_.empty());
}

TEST_F(GameFileTest, UnsafeEmbeddedNamesAreRefused) {
  // The name with an embedded NUL is built with an explicit length of 3; otherwise the string
  // would stop at the NUL.
  const std::string names[] = {
      "../escape.txt", "sub/file.txt", "/tmp/abs.txt", "", std::string("a\0b", 3), "..", ".",
      "back\\slash"};
  for (const std::string& name : names) {
    Container c;
    // Overwriting is on because every round writes fine.txt into the same temp_; with it off, the
    // second round would find fine.txt already there, skip it and leave it out of the list, as the
    // overwrite test shows.
    c.overwrite = true;
    c.files = {{"fine.txt", "ok"}, {name, "bad"}};
    LoadResult r = Load(c.Build(Body().Build()));
    EXPECT_EQ(r.message, kMessageResourceError) << name;
    // The earlier file was written and stays listed for the clean-up.
    EXPECT_EQ(r.extracted_files, std::vector<std::string>{temp_ / "fine.txt"}) << name;
  }
  Container first;
  first.first_name = "../D3DX8.dll";
  EXPECT_EQ(Load(first.Build(Body().Build())).message, kMessageResourceError);
  // Nothing may appear outside temp_ or in a subdirectory of it.
  EXPECT_FALSE(fs::exists(fs::path(temp_.path()).parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(fs::path(temp_.path()).parent_path() / "D3DX8.dll"));
  EXPECT_FALSE(fs::exists(temp_ / "sub"));
}

TEST_F(GameFileTest, OverwriteFlagAndFolderChoice) {
  WriteAll(cwd_ / "keep.txt", "mine");
  Container c;
  // Folder choice 0 places the embedded files in cwd_, while D3DX8.dll still goes to temp_.
  c.folder_choice = 0;
  c.remove = false;
  c.files = {{"keep.txt", "theirs"}, {"new.txt", "fresh"}};
  LoadResult r = Load(c.Build(Body().Build()));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(r.remove_extracted_files);
  // Without overwrite, an existing file is kept and not listed, so only new.txt is reported.
  EXPECT_EQ(ReadAll(cwd_ / "keep.txt"), "mine");
  EXPECT_EQ(ReadAll(cwd_ / "new.txt"), "fresh");
  EXPECT_EQ(r.extracted_files, std::vector<std::string>{cwd_ / "new.txt"});
  EXPECT_FALSE(fs::exists(temp_ / "new.txt"));
  EXPECT_TRUE(fs::exists(temp_ / "D3DX8.dll"));  // always the temp folder

  c.overwrite = true;
  r = Load(c.Build(Body().Build()));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(ReadAll(cwd_ / "keep.txt"), "theirs");
  EXPECT_EQ(r.extracted_files.size(), 2u);
}

TEST_F(GameFileTest, OverwritingReplacesALinkInsteadOfWritingThroughIt) {
  // link.txt in cwd_ points at a file in temp_, so writing through the link would change that
  // file.
  WriteAll(temp_ / "outside.txt", "precious");
  fs::create_symlink(temp_ / "outside.txt", cwd_ / "link.txt");
  Container c;
  c.folder_choice = 0;
  c.overwrite = true;
  c.files = {{"link.txt", "new"}};
  ASSERT_TRUE(Load(c.Build(Body().Build())).ok);
  EXPECT_EQ(ReadAll(temp_ / "outside.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(cwd_ / "link.txt"));
  EXPECT_EQ(ReadAll(cwd_ / "link.txt"), "new");
}

TEST_F(GameFileTest, ExtractedFilesAreReportedEvenWhenTheLoadFails) {
  Container c;
  c.files = {{"a.txt", "1"}};
  Body b;
  // A sounds version of 0 fails the load after the embedded files have already been extracted.
  b.sections[0] = 0;
  LoadResult r = Load(c.Build(b.Build()));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.remove_extracted_files);
  EXPECT_EQ(r.extracted_files, std::vector<std::string>{temp_ / "a.txt"});
}

TEST_F(GameFileTest, ProgressSteps) {
  bool settings_seen_first = false;
  LoadOptions options;
  options.temp_folder = temp_.path();
  // on_settings runs once the settings are read, and it records whether any progress had been
  // reported before then.
  options.on_settings = [&](const GameSettings&) { settings_seen_first = progress_.empty(); };
  options.progress = [this](int p, std::string_view t) { progress_.emplace_back(p, t); };
  ASSERT_TRUE(LoadGameFile(Container().Build(Body().Build()), options, data_).ok);
  EXPECT_TRUE(settings_seen_first);
  // Percentages rise with each stage, the sections in file order from sounds to rooms, then help,
  // library init code and room order.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "Loading"},
      {5, "Loading sounds"},
      {10, "Loading sprites"},
      {23, "Loading backgrounds"},
      {30, "Loading paths"},
      {32, "Loading scripts"},
      {34, "Loading fonts"},
      {36, "Loading time lines"},
      {38, "Loading objects"},
      {41, "Loading rooms"},
      {45, "Loading help"},
      {47, "Loading library init code"},
      {49, "Loading room order"},
  };
  EXPECT_EQ(progress_, expected);
}

TEST_F(GameFileTest, FillerCountsOfZeroOrBelowSkipNothing) {
  // Counts of zero or below make Container write no filler ints, and the loader must read none
  // either.
  for (auto [a, b] : {std::pair{0, 0}, std::pair{-5, 3}, std::pair{4, -1}}) {
    Container c;
    c.filler_a = a;
    c.filler_b = b;
    LoadResult r = Load(c.Build(Body().Build()));
    EXPECT_TRUE(r.ok) << a << " " << b << ": " << r.message;
  }
}

TEST_F(GameFileTest, WriterOutputLoadsWithEveryResource) {
  GameData game;
  test::FillSampleGame(game);
  GameFileOptions options;
  // A 4-byte prefix: file[1] shows it at the start of the file, and the last byte before
  // kContainerOffset is 0, so the rest of the prefix area is filled with zero bytes.
  options.prefix = {'\x7f', 'E', 'L', 'F'};
  options.files = {{"data.ini", {'[', 'x', ']'}}};
  // The smallest int32 is used as the seed to check that the extreme value still round-trips
  // through scrambling.
  options.scramble_seed = std::numeric_limits<int32_t>::min();
  options.filler_count_a = 0;
  std::vector<uint8_t> file = WriteGameFile(game, options);
  EXPECT_EQ(file, WriteGameFile(game, options));  // deterministic
  EXPECT_EQ(file[1], 'E');
  EXPECT_EQ(file[kContainerOffset - 1], 0);

  LoadResult r = Load(file);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(test::BodyBytes(data_), test::BodyBytes(game));
  EXPECT_EQ(ReadAll(temp_ / "data.ini"), "[x]");
}

TEST_F(GameFileTest, WriterScramblesFromTheSecondByteOfTheReservedPair) {
  GameData game;
  test::FillSampleGame(game);
  GameFileOptions options;
  options.filler_count_a = 1;
  options.filler_count_b = 2;
  std::vector<uint8_t> file = WriteGameFile(game, options);
  // Seeking past kContainerOffset + 20 skips the five 4-byte header fields; the first file's name
  // and contents come next, with no other files, so READY follows them.
  CStream outer(file);
  outer.Seek(kContainerOffset + 20);
  outer.ReadString();
  outer.ReadCompressed();
  ASSERT_EQ(outer.ReadString(), "READY");
  CStream inner = outer.ReadCompressed();
  // Fields 1 to 8 stay plain.
  EXPECT_EQ(inner.ReadInt(), kInnerMagic);
  EXPECT_EQ(inner.ReadInt(), 1);
  EXPECT_EQ(inner.ReadInt(), 2);
  inner.ReadInt();
  EXPECT_EQ(inner.ReadInt(), options.scramble_seed);
  // After the seed come a 0, two filler ints (filler_count_b is 2) and another 0, which is 4 + 8 +
  // 4 bytes to the reserved pair.
  size_t after_field_8 = inner.position() + 4 + 8 + 4;
  std::vector<uint8_t> scrambled = inner.data();
  Unscramble(inner, options.scramble_seed, static_cast<int64_t>(after_field_8) + 1, 0);
  EXPECT_EQ(inner.data()[after_field_8], scrambled[after_field_8]);
  // The body starts after the 8 bytes of the reserved pair and must equal the bytes of the game
  // data.
  std::vector<uint8_t> body(inner.data().begin() + after_field_8 + 8, inner.data().end());
  EXPECT_EQ(body, test::BodyBytes(game));
}

TEST_F(GameFileTest, WriterRefusesWhatTheLoaderWouldReject) {
  GameData game;
  test::FillSampleGame(game);
  // READY would end the file list early; the other names are ones the loader refuses.
  const char* bad_names[] = {"READY", "../x", "a/b", ""};
  for (const char* name : bad_names) {
    GameFileOptions options;
    options.files = {{name, {}}};
    EXPECT_THROW(WriteGameFile(game, options), std::invalid_argument) << name;
  }
  GameFileOptions long_prefix;
  // A prefix longer than kContainerOffset would run into the container.
  long_prefix.prefix.resize(kContainerOffset + 1);
  EXPECT_THROW(WriteGameFile(game, long_prefix), std::invalid_argument);
}

TEST_F(GameFileTest, ActionFunctionsAreResolvedAndMissingOnesReported) {
  GameData game;
  test::FillSampleGame(game);
  auto script_call = test::MakeAction(kActionNormal, "");
  script_call->execution_type = kExecuteFunction;
  script_call->function_name = "scr_inc";
  auto missing = test::MakeAction(kActionNormal, "");
  missing->execution_type = kExecuteFunction;
  missing->function_name = "no_such_function_anywhere";
  CObject* o = game.objects.Get(1);
  o->EventSlot(kEventStep, 0)->actions.push_back(std::move(script_call));
  o->EventSlot(kEventStep, 0)->actions.push_back(std::move(missing));

  LoadResult r = Load(WriteGameFile(game, GameFileOptions()));
  ASSERT_TRUE(r.ok) << r.message;
  const CEvent* step = data_.objects.Get(1)->FindEvent(kEventStep, 0);
  EXPECT_EQ(step->actions[0]->function, 100000 + 0);  // the script's id
  // A name that resolves to nothing gets -1 and one message through show_message, while the load
  // still succeeds.
  EXPECT_EQ(step->actions[1]->function, -1);
  EXPECT_EQ(messages_,
            std::vector<std::string>{"Failed to locate action function no_such_function_anywhere"});
}

TEST_F(GameFileTest, DamagedGameDataNeverEscapes) {
  // Random damage to the game data must end in a message, never a crash or
  // an exception (the fuzz target explores this much further).
  GameData game;
  test::FillSampleGame(game);
  std::vector<uint8_t> body = test::BodyBytes(game);
  // A fixed seed makes the 300 rounds the same on every run.
  std::mt19937 random(7);
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = body;
    // One to four bytes are hit per round, about a third of them set to 0xFF, and one round in
    // five also cuts the data short.
    int hits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < hits; ++i) {
      size_t at = random() % damaged.size();
      damaged[at] = static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random());
    }
    if (random() % 5 == 0) damaged.resize(random() % damaged.size());
    LoadOptions options;
    options.extract_files = false;
    options.show_message = [](const std::string&) {};
    GameData into;
    LoadResult r = LoadGameFile(WrapGameBody(CStream(damaged), GameFileOptions()), options, into);
    if (!r.ok) {
      ++failures;
      EXPECT_TRUE(r.message == kMessageCorrupted || r.message == kMessageResourceError ||
                  r.message == kMessageNotValid || r.message == kMessageWrongVersion)
          << r.message;
    }
  }
  // At least one round must fail, which shows the damage really reaches the error paths.
  EXPECT_GT(failures, 0);
}

TEST_F(GameFileTest, UnpackingKeepsTheHeaderAndFilesWithoutWriting) {
  Container c;
  c.overwrite = true;
  c.folder_choice = 0;
  c.files = {{"one.txt", "1"}, {"two.txt", "22"}};
  LoadOptions options;
  // With extract_files off, the embedded files are returned in contents instead of being written.
  options.extract_files = false;
  GameFileContents contents;
  LoadResult r = LoadGameFile(c.Build(Body().Build()), options, data_, &contents);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(contents.remove_extracted_files);
  EXPECT_TRUE(contents.overwrite_files);
  EXPECT_EQ(contents.folder_choice, 0);
  EXPECT_EQ(contents.first_file.name, "D3DX8.dll");
  ASSERT_EQ(contents.files.size(), 2u);
  EXPECT_EQ(contents.files[1].name, "two.txt");
  EXPECT_EQ(contents.files[1].contents, (std::vector<uint8_t>{'2', '2'}));
  EXPECT_TRUE(r.extracted_files.empty());
  EXPECT_TRUE(fs::is_empty(temp_.path()));
}

}  // namespace
}  // namespace lx

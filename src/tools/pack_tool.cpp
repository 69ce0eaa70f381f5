/*
 * Runs the ludrix-pack command: it parses the arguments, then packs a project folder into a game
 * file, unpacks a game or fused program into a project folder, or fuses a game with a runner
 * program. Packing reads the folder, checks its game code, and writes the container behind a shell
 * launcher. Unpacking first proves in memory that the project reads back into the same game before
 * anything reaches disk. Every output goes to a temporary name beside the target and is renamed
 * into place when complete. Failures surface as ProjectError, which PackMain prints and turns into
 * exit status 1.
 */
#include "tools/pack_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <system_error>

#include "data/stream.h"
#include "platform/platform.h"
#include "runner/fused_game.h"
#include "tools/code_check.h"
#include "tools/project_error.h"
#include "tools/project_reader.h"
#include "tools/project_writer.h"

namespace lx {

namespace fs = std::filesystem;

namespace {

// The upper end of the clamp that ReadScrambling applies to both filler counts read from a file.
constexpr int32_t kMaxFillerCount = 65536;

// Reads errno as it stands, so it must be called before any other call that can change it.
std::string ErrnoText() { return std::strerror(errno); }

// The umask can only be read by setting it, so it is set to 0 and put back at once. The result
// gives outputs the permissions a plain create would give.
mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A fresh name beside `target` for writing before the rename.
std::string TempTemplate(const fs::path& target, const char* what) {
  // A bare file name has an empty parent, so "." keeps the temporary name in the current folder.
  // Staying in the target's folder keeps the later rename on one file system. Example: target
  // "out/game" with "part" gives "out/.game.part-XXXXXX", whose X's mkstemp or mkdtemp replace.
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  return (dir / ("." + target.filename().string() + "." + what + "-XXXXXX")).string();
}

// Gives a readable message before mkstemp or mkdtemp would fail with an errno. An empty parent
// means the current folder and passes. A parent that cannot be examined counts as missing.
void CheckParentFolder(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    throw ProjectError(path, "", "the folder " + parent.string() + " does not exist");
  }
}

// write may take only part of the buffer, so this loops until every byte is out. EINTR retries,
// and any other failure or a zero return gives false with errno left for the caller. An empty
// vector returns true at once.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A folder is turned away first, so the message says so instead of giving a read error.
std::vector<uint8_t> ReadInput(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw ProjectError(path, "", "is a folder, not a file");
  std::string error;
  auto bytes = ReadWholeFile(path, &error);
  if (!bytes) throw ProjectError(path, "", "cannot read the file: " + error);
  return std::move(*bytes);
}

// A block is an int length followed by that many bytes. A negative length throws StreamReadError,
// which LoadGameForUnpack reports as a corrupted file.
void SkipBlock(CStream& s) {
  int32_t n = s.ReadInt();
  if (n < 0) throw StreamReadError("negative block length");
  s.Skip(static_cast<size_t>(n));
}

// The scrambling seed and filler counts, which loading reads past.
void ReadScrambling(const std::vector<uint8_t>& game, GameFileOptions& container) {
  // Walks the container again from kContainerOffset and discards every value up to the compressed
  // block. The order of these reads must follow the container's layout exactly, or the seed and
  // counts come from the wrong bytes.
  CStream s(game);
  s.Seek(kContainerOffset);
  s.ReadInt();
  s.ReadInt();
  s.ReadBool();
  s.ReadBool();
  s.ReadInt();
  s.ReadString();
  SkipBlock(s);
  while (s.ReadString() != kEndOfFiles) SkipBlock(s);
  CStream inner = s.ReadCompressed();
  inner.ReadInt();
  // The first count also tells how many 4-byte values lie before the seed. For example, a = 3
  // skips 12 bytes, and zero or a negative count skips none.
  int32_t a = inner.ReadInt();
  int32_t b = inner.ReadInt();
  if (a > 0) inner.Skip(static_cast<size_t>(a) * 4);
  container.scramble_seed = inner.ReadInt();
  // Any filler values do; only a sane count is kept.
  container.filler_count_a = std::clamp(a, 0, kMaxFillerCount);
  container.filler_count_b = std::clamp(b, 0, kMaxFillerCount);
}

// Compares every container field that UnpackGame must reproduce, with the files checked pairwise
// in order. The prefix is left out because BuildGameFile always replaces it.
bool SameContainer(const GameFileOptions& a, const GameFileOptions& b) {
  if (a.files.size() != b.files.size()) return false;
  for (size_t i = 0; i < a.files.size(); ++i) {
    if (a.files[i].name != b.files[i].name || a.files[i].contents != b.files[i].contents) {
      return false;
    }
  }
  return a.remove_extracted_files == b.remove_extracted_files &&
         a.overwrite_files == b.overwrite_files && a.folder_choice == b.folder_choice &&
         a.first_file_name == b.first_file_name && a.first_file_contents == b.first_file_contents &&
         a.scramble_seed == b.scramble_seed && a.filler_count_a == b.filler_count_a &&
         a.filler_count_b == b.filler_count_b;
}

// When the executable path is unknown, it falls back to "ludrix", which ReadInput then opens
// relative to the current folder.
std::string DefaultRunner() {
  std::string self = platform::GetSystem().ExecutablePath();
  if (self.empty()) return "ludrix";
  return (fs::path(self).parent_path() / "ludrix").string();
}

}  // namespace

// ---- Command line ----

std::string PackUsageText() {
  // The option rules written here must stay in step with the checks in ParsePackCommandLine, and
  // the exit statuses with kPackOk, kPackFailed and kPackUsage.
  return "Usage: ludrix-pack PROJECT_DIR -o GAME            pack a project folder into a game\n"
         "       ludrix-pack PROJECT_DIR --fuse -o PROGRAM  pack it into a self-running program\n"
         "       ludrix-pack --fuse GAME -o PROGRAM         make a game file self-running\n"
         "       ludrix-pack --unpack GAME -o PROJECT_DIR   write a game out as a project folder\n"
         "       ludrix-pack --check PROJECT_DIR            check the project's game code\n"
         "\n"
         "Options:\n"
         "  -o, --output PATH  where to write (required, except with --check)\n"
         "  --check            compile every piece of the project's game code without running\n"
         "                     anything, print each error as FILE:LINE:COLUMN: message, and\n"
         "                     write nothing\n"
         "  --no-check         pack even when the game code has errors (packing checks the\n"
         "                     code first and refuses a project with errors)\n"
         "  --fuse             write the runner, the game and a trailer as one program that\n"
         "                     runs the game when started without arguments\n"
         "  --runner PATH      the runner to fuse with (default: the ludrix beside ludrix-pack)\n"
         "  --unpack           unpack a game file (or a fused program) into a project folder\n"
         "  --force            let --unpack replace a folder that is not empty\n"
         "  --help             show this text\n"
         "\n"
         "A packed game starts with a small shell script, so it can be run directly: it\n"
         "runs $LUDRIX, or the ludrix beside the game, or the one in PATH, on itself.\n"
         "The project format is described in docs/project-format.md.\n"
         "\n"
         "Exit status: 0 done; 1 the project or game cannot be used (nothing is written);\n"
         "2 usage error.\n";
}

// Options may come in any order, and every argument that does not start with '-' (and a lone "-")
// is an input. Option combinations are checked only after the whole list is read. The first
// problem found returns nullopt with `error` set. Example: "proj -o out --fuse" gives input
// "proj", output "out" and fuse set.
std::optional<PackOptions> ParsePackCommandLine(const std::vector<std::string>& args,
                                                std::string& error) {
  PackOptions o;
  std::vector<std::string> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value by moving the loop index past it. So "-o --fuse" takes
    // "--fuse" as the output path.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "-o" || a == "--output") {
      if (!value(o.output)) return std::nullopt;
    } else if (a == "--runner") {
      if (!value(o.runner)) return std::nullopt;
    } else if (a == "--unpack") {
      o.unpack = true;
    } else if (a == "--fuse") {
      o.fuse = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--no-check") {
      o.no_check = true;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      inputs.push_back(a);
    }
  }
  // --help skips every later check, so it needs no input. An unknown option or a missing value
  // before it still fails.
  if (o.help) return o;
  if (inputs.size() != 1) {
    error = inputs.empty() ? "no input given" : "only one input can be given";
    return std::nullopt;
  }
  o.input = inputs[0];
  // --check only reads and compiles, so it accepts nothing but the input.
  if (o.check) {
    if (!o.output.empty()) {
      error = "--check writes nothing: leave out -o";
      return std::nullopt;
    }
    if (o.unpack || o.fuse || o.force || o.no_check || !o.runner.empty()) {
      error = "--check goes with nothing but the project folder";
      return std::nullopt;
    }
    return o;
  }
  if (o.output.empty()) {
    error = "no output given (-o PATH)";
    return std::nullopt;
  }
  if (o.unpack && o.fuse) {
    error = "--unpack and --fuse cannot be used together";
    return std::nullopt;
  }
  // --no-check is also accepted with --fuse; it matters only when the input is a project folder.
  if (o.no_check && o.unpack) {
    error = "--no-check only goes with packing a project folder";
    return std::nullopt;
  }
  if (o.force && !o.unpack) {
    error = "--force only goes with --unpack";
    return std::nullopt;
  }
  if (!o.runner.empty() && !o.fuse) {
    error = "--runner only goes with --fuse";
    return std::nullopt;
  }
  return o;
}

// ---- Packing ----

std::vector<uint8_t> LauncherStub() {
  // Each branch execs, so the shell is replaced before it can read past this text into the
  // container. The game's own path "$0" goes first, followed by the user's arguments.
  static const char kScript[] =
      "#!/bin/sh\n"
      "# A Ludrix game. Runs it with $LUDRIX, the ludrix beside it, or ludrix in PATH.\n"
      "if [ -n \"$LUDRIX\" ]; then exec \"$LUDRIX\" \"$0\" \"$@\"; fi\n"
      "here=$(dirname \"$0\")\n"
      "if [ -x \"$here/ludrix\" ]; then exec \"$here/ludrix\" \"$0\" \"$@\"; fi\n"
      "if command -v ludrix >/dev/null; then exec ludrix \"$0\" \"$@\"; fi\n"
      "echo \"$0: cannot find the ludrix program: set LUDRIX to it, or put it beside the game "
      "or in PATH\" >&2\n"
      "exit 127\n";
  // sizeof counts the terminating NUL, and the minus one leaves it out of the stub.
  return std::vector<uint8_t>(kScript, kScript + sizeof kScript - 1);
}

// ReadProject names files relative to the project. Its errors are thrown again with the folder
// joined in front, while the field and problem are kept.
void ReadProjectFolder(const std::string& folder, GameData& data, GameFileOptions& options,
                       ProjectCode* code) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ProjectError(folder, "", "not a project folder");
  try {
    ReadProject(DiskProjectFiles(folder), data, options, code);
  } catch (const ProjectError& e) {
    throw ProjectError((fs::path(folder) / e.file()).string(), e.field(), e.problem());
  }
}

// `options` is taken by value so that setting the prefix leaves the caller's copy alone.
// WriteGameFile's invalid_argument becomes a ProjectError naming the folder.
std::vector<uint8_t> BuildGameFile(const std::string& folder, const GameData& data,
                                   GameFileOptions options) {
  options.prefix = LauncherStub();
  try {
    return WriteGameFile(data, options);
  } catch (const std::invalid_argument& e) {
    throw ProjectError(folder, "", e.what());
  }
}

// Reads and builds with no code check in between, unlike the packing path in PackMain.
std::vector<uint8_t> PackProject(const std::string& folder, ProjectCode* code) {
  GameData data;
  GameFileOptions options;
  ReadProjectFolder(folder, data, options, code);
  return BuildGameFile(folder, data, options);
}

// ---- Unpacking ----

void LoadGameForUnpack(const std::vector<uint8_t>& file, const std::string& file_name,
                       GameData& data, GameFileOptions& container) {
  std::span<const uint8_t> span(file);
  // A fused program carries its game inside it, and FindFusedGame narrows the span to that game.
  // Otherwise the whole file is taken as the game.
  if (auto inner = FindFusedGame(span)) span = *inner;
  std::vector<uint8_t> game(span.begin(), span.end());

  LoadOptions options;
  // Loading here only decodes. No files are extracted, messages are dropped, and every function
  // lookup answers -1.
  options.extract_files = false;
  options.show_message = [](const std::string&) {};
  options.find_function = [](std::string_view) { return -1; };
  GameFileContents contents;
  LoadResult result = LoadGameFile(game, options, data, &contents);
  if (!result.ok) throw ProjectError(file_name, "", result.message);

  // Reset first so that nothing the caller left in `container` survives into the comparison in
  // UnpackGame.
  container = GameFileOptions();
  container.remove_extracted_files = contents.remove_extracted_files;
  container.overwrite_files = contents.overwrite_files;
  container.folder_choice = contents.folder_choice;
  container.first_file_name = contents.first_file.name;
  container.first_file_contents = contents.first_file.contents;
  container.files = contents.files;
  // Runs only after a successful load, so a stream error here means the accepted bytes could not
  // be walked again. It is reported as a corrupted file.
  try {
    ReadScrambling(game, container);
  } catch (const StreamReadError&) {
    throw ProjectError(file_name, "", std::string(kMessageCorrupted));
  }
}

// Loads and normalizes the game, writes it as project files in memory, reads those files back, and
// compares the result. Nothing touches disk, so a failed check leaves no trace.
ProjectFileMap UnpackGame(const std::vector<uint8_t>& file, const std::string& file_name) {
  GameData data;
  GameFileOptions container;
  LoadGameForUnpack(file, file_name, data, container);
  NormalizeForProject(data);
  ProjectFileMap files;
  try {
    files = WriteProject(data, container);
  } catch (const ProjectError& e) {
    // WriteProject names a project file, which means nothing to the user, so the game file's name
    // replaces it.
    throw ProjectError(file_name, "", e.problem());
  }
  // The project must give back this very game; anything else is a fault of
  // this tool, and a project that silently differs would be worse.
  GameData back;
  GameFileOptions back_container;
  try {
    ReadProject(MemoryProjectFiles(files), back, back_container);
  } catch (const ProjectError& e) {
    throw ProjectError(
        file_name, "",
        std::string("cannot unpack: the project would not pack again (") + e.what() + ")");
  }
  // The container is compared only when the game data match. The message therefore names the first
  // difference found.
  std::string difference = FirstDifference(data, back);
  if (difference.empty() && !SameContainer(container, back_container)) {
    difference = "the container";
  }
  if (!difference.empty()) {
    throw ProjectError(file_name, "",
                       "cannot unpack exactly: the project would pack into a game that differs "
                       "in " +
                           difference);
  }
  return files;
}

// ---- Output ----

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable) {
  // The target is not touched until the rename, which replaces it in one step. A failure at any
  // step after mkstemp unlinks the temporary file and throws, so no partial output remains.
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw ProjectError(path, "", "is a folder");
  CheckParentFolder(path);
  std::string temp = TempTemplate(path, "part");
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ProjectError(path, "", "cannot create a temporary file: " + ErrnoText());
  // mkstemp creates the file readable only by its owner, so fchmod widens it to what a plain
  // create would give. For example, umask 022 gives 0755 when executable and 0644 otherwise.
  mode_t mode = (executable ? 0777 : 0666) & ~CurrentUmask();
  bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0;
  // errno is captured straight after the failing call, before close can change it.
  std::string error = ok ? "" : ErrnoText();
  // close can report a delayed write error, so it counts too, but only the first error's text is
  // kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = ErrnoText();
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = ErrnoText();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    throw ProjectError(path, "", "cannot write the file: " + error);
  }
}

// Every file is written into a fresh temporary folder beside `path`, which is then renamed into
// place. A non-empty old folder, allowed by `force`, is moved aside into a second temporary folder
// and deleted only once the new one is in place. Any exception removes both temporary folders
// before it propagates.
void WriteFolderAtomically(const std::string& path, const ProjectFileMap& files, bool force) {
  std::error_code ec;
  // symlink_status judges a link at `path` as a link, so a link to a folder counts as "not a
  // folder".
  fs::file_status status = fs::symlink_status(path, ec);
  bool exists = fs::exists(status);
  bool empty = true;
  if (exists) {
    if (!fs::is_directory(status)) throw ProjectError(path, "", "exists and is not a folder");
    empty = fs::is_empty(path, ec);
    if (!empty && !force) {
      throw ProjectError(path, "", "the folder is not empty (add --force to replace it)");
    }
  }
  CheckParentFolder(path);
  std::string temp = TempTemplate(path, "unpack");
  if (mkdtemp(temp.data()) == nullptr) {
    throw ProjectError(path, "", "cannot create a temporary folder: " + ErrnoText());
  }
  std::string old;
  try {
    for (const auto& [rel, bytes] : files) {
      // Each relative path must pass IsInsideProject before it is joined to the temporary folder.
      if (!IsInsideProject(rel)) throw ProjectError(rel, "", "not a path inside the project");
      fs::path full = fs::path(temp) / rel;
      fs::create_directories(full.parent_path());
      // O_EXCL turns a second entry for the same path into an error instead of an overwrite.
      int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) throw ProjectError(path, "", "cannot write " + rel + ": " + ErrnoText());
      bool ok = WriteAll(fd, bytes);
      std::string error = ok ? "" : ErrnoText();
      if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrnoText();
      }
      if (!ok) throw ProjectError(path, "", "cannot write " + rel + ": " + error);
    }
    ::chmod(temp.c_str(), 0777 & ~CurrentUmask());
    // An existing empty folder takes the plain rename below, because rename can replace an empty
    // directory.
    if (exists && !empty) {
      // Move the old folder aside first, so that a failure can put it back.
      old = TempTemplate(path, "old");
      // Cleared so that the handlers below do not remove a path named by the unfilled template.
      if (mkdtemp(old.data()) == nullptr) {
        old.clear();
        throw ProjectError(path, "", "cannot create a temporary folder: " + ErrnoText());
      }
      // The old folder goes inside the second temporary folder, so removing that one folder later
      // deletes it.
      std::string aside = old + "/previous";
      if (std::rename(path.c_str(), aside.c_str()) != 0) {
        throw ProjectError(path, "", "cannot replace the folder: " + ErrnoText());
      }
      if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = ErrnoText();
        // Puts the old folder back; the result is not checked.
        std::rename(aside.c_str(), path.c_str());
        throw ProjectError(path, "", "cannot replace the folder: " + error);
      }
      // Runs only once the new folder is in place; a failure to delete is ignored.
      fs::remove_all(old, ec);
    } else if (std::rename(temp.c_str(), path.c_str()) != 0) {
      throw ProjectError(path, "", "cannot create the folder: " + ErrnoText());
    }
  } catch (const fs::filesystem_error& e) {
    // Filesystem errors thrown by create_directories and similar calls become a ProjectError
    // naming the target.
    fs::remove_all(temp, ec);
    if (!old.empty()) fs::remove_all(old, ec);
    throw ProjectError(path, "", std::string("cannot write the project: ") + e.what());
  } catch (...) {
    fs::remove_all(temp, ec);
    if (!old.empty()) fs::remove_all(old, ec);
    throw;
  }
}

// ---- The program ----

namespace {

// Prints the errors of the project's game code; false when there are any.
bool CheckCode(const PackOptions& o, GameData& data, const ProjectCode& code) {
  // Each problem goes to stderr, placed relative to the input folder. The success line with the
  // piece count is printed only under --check.
  std::vector<CodeProblem> problems = CheckProjectCode(data, code);
  for (const CodeProblem& p : problems) {
    std::fprintf(stderr, "%s\n", FormatCodeProblem(p, o.input).c_str());
  }
  if (problems.empty()) {
    if (o.check) {
      std::printf("%s: the game code compiles (%zu pieces)\n", o.input.c_str(),
                  code.pieces().size());
    }
    return true;
  }
  // One problem gives "1 error in the game code", three give "3 errors in the game code".
  std::string count = std::to_string(problems.size()) +
                      (problems.size() == 1 ? " error" : " errors") + " in the game code";
  if (o.check) {
    std::fprintf(stderr, "ludrix-pack: %s\n", count.c_str());
  } else {
    std::fprintf(stderr,
                 "ludrix-pack: %s; nothing was written (add --no-check to pack it anyway)\n",
                 count.c_str());
  }
  return false;
}

}  // namespace

// args leaves out the program name. Unpacking takes its own path, and everything else builds
// `game` and then writes it plain or fused. Every thrown error is caught below, so an error never
// reaches main as an exception.
int PackMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParsePackCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "ludrix-pack: %s\nTry 'ludrix-pack --help'.\n", error.c_str());
    return kPackUsage;
  }
  if (options->help) {
    std::fputs(PackUsageText().c_str(), stdout);
    return kPackOk;
  }
  const PackOptions& o = *options;
  try {
    if (o.unpack) {
      ProjectFileMap files = UnpackGame(ReadInput(o.input), o.input);
      WriteFolderAtomically(o.output, files, o.force);
      return kPackOk;
    }
    std::error_code ec;
    // A folder that cannot be examined counts as not a project.
    bool is_project = fs::is_directory(o.input, ec);
    std::vector<uint8_t> game;
    if (o.check && !is_project) {
      throw ProjectError(
          o.input, "",
          fs::exists(o.input, ec) ? "not a project folder" : "there is no such project folder");
    }
    if (is_project) {
      GameData data;
      GameFileOptions options;
      ProjectCode code;
      ReadProjectFolder(o.input, data, options, &code);
      // With --no-check the code is never compiled. With --check the command stops here, whatever
      // the outcome.
      if (!o.no_check && !CheckCode(o, data, code)) return kPackFailed;
      if (o.check) return kPackOk;
      game = BuildGameFile(o.input, data, options);
    } else if (o.fuse) {
      // A game file (or a fused program): it must load before it is fused.
      std::vector<uint8_t> file = ReadInput(o.input);
      GameData data;
      GameFileOptions container;
      // Loaded only to prove the game is readable; the decoded data are dropped.
      LoadGameForUnpack(file, o.input, data, container);
      std::span<const uint8_t> span(file);
      // If the input is already a fused program, only its game is kept, so the new program holds
      // the bare game.
      if (auto inner = FindFusedGame(span)) span = *inner;
      game.assign(span.begin(), span.end());
    } else if (!fs::exists(o.input, ec)) {
      throw ProjectError(o.input, "", "there is no such project folder");
    } else {
      // An existing file given without --fuse is a usage error, status 2, not a failed project.
      std::fprintf(stderr,
                   "ludrix-pack: %s is not a project folder (to make a game file "
                   "self-running, add --fuse)\n",
                   o.input.c_str());
      return kPackUsage;
    }
    if (!o.fuse) {
      // Written executable so the launcher stub lets the game be run directly.
      WriteFileAtomically(o.output, game, true);
      return kPackOk;
    }
    std::string runner_path = o.runner.empty() ? DefaultRunner() : o.runner;
    std::vector<uint8_t> runner = ReadInput(runner_path);
    // A runner that already holds a game is refused, so that games are never nested.
    if (FindFusedGame(runner)) {
      throw ProjectError(runner_path, "", "this runner already carries a game");
    }
    WriteFileAtomically(o.output, FuseGame(runner, game), true);
    return kPackOk;
  } catch (const ProjectError& e) {
    std::fprintf(stderr, "ludrix-pack: %s\n", e.what());
    return kPackFailed;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "ludrix-pack: out of memory\n");
    return kPackFailed;
  } catch (const std::exception& e) {
    // A fault of this tool; still no output and a message, not an abort.
    std::fprintf(stderr, "ludrix-pack: internal error: %s\n", e.what());
    return kPackFailed;
  }
}

}  // namespace lx

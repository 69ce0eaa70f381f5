/*
 * Turns the runner's arguments into RunOptions and acts on them. RunnerMain drops the program
 * name, parses the rest, and then prints the error, prints the usage text or hands the options to
 * Run. ParseCommandLine walks the arguments once: an option that takes a value consumes the next
 * argument through need_value, and everything after "--" goes to the game untouched. Parsing stops
 * at the first error, which is written into `error`.
 */
#include "runner/command_line.h"

#include <charconv>
#include <cstdio>

#include "runner/runner.h"

namespace lx {

namespace {

// The whole text must be the number: "12x" leaves p short of the end and fails, and so do an empty
// text, a leading '+' or blanks, and a value out of range for T.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::string UsageText() {
  return "Usage: ludrix [GAME | PROJECT_DIR] [options] [-- game parameters]\n"
         "\n"
         "Runs the game in the file GAME, or the project folder PROJECT_DIR packed in\n"
         "memory as ludrix-pack packs it (errors in game code then also name the\n"
         "project file and line that hold the code). Without either, runs the game\n"
         "packed onto this program itself (see ludrix-pack --fuse).\n"
         "\n"
         "Options:\n"
         "  --headless      no window and no sound; messages go to standard error and\n"
         "                  are answered with their default button\n"
         "  --steps N       end the game after N steps\n"
         "  --fast          do not wait between steps\n"
         "  --seed N        seed the random generator with N instead of the clock\n"
         "  --input FILE    play the input events of FILE, one a line (\"STEP key press\n"
         "                  CODE\", \"STEP mouse X Y\", ...: docs/input-scripts.md); they\n"
         "                  arrive before step STEP, the first step being 1\n"
         "  --record FILE   write the input of the session to FILE in the form --input\n"
         "                  reads, with the seed, so that --input FILE --seed S replays it\n"
         "  --exec FILE     run the game code in FILE once, in an empty world, and exit;\n"
         "                  a line \"#define NAME\" in FILE starts a script called NAME\n"
         "  --eval CODE     run the game code CODE once, in an empty world, and exit\n"
         "  --help          show this text\n"
         "\n"
         "Exit status: 0 the game ended normally; 1 the game could not start (or\n"
         "--exec/--eval code did not compile); 2 game code ended it with a fatal\n"
         "error (or a run-time error in --exec/--eval code), or a usage error.\n";
}

std::optional<RunOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  RunOptions o;
  // Moves i onto the value so the loop does not read it again as an option or a game file. At the
  // last argument it sets the error and yields null.
  auto need_value = [&](size_t& i, const std::string& opt) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = "option " + opt + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // Words after "--" go to the game even when they look like options, and the loop ends here.
      o.game_args.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--steps") {
      const std::string* v = need_value(i, a);
      if (!v) return std::nullopt;
      // Negative counts are refused, so -1 (never end) can only come from the default.
      if (!ParseNumber(*v, o.steps) || o.steps < 0) {
        error = "--steps needs a whole number of 0 or more, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      const std::string* v = need_value(i, a);
      if (!v) return std::nullopt;
      int64_t seed = 0;
      // Both the signed and the unsigned 32-bit ranges are accepted: -1 becomes 4294967295 through
      // the cast, the same seed as that number given directly.
      if (!ParseNumber(*v, seed) || seed < INT32_MIN || seed > UINT32_MAX) {
        error = "--seed needs a 32-bit whole number, not '" + *v + "'";
        return std::nullopt;
      }
      o.seed = static_cast<uint32_t>(seed);
    } else if (a == "--input" || a == "--record") {
      const std::string* v = need_value(i, a);
      if (!v) return std::nullopt;
      (a == "--input" ? o.input_file : o.record_file) = *v;
    } else if (a == "--exec") {
      const std::string* v = need_value(i, a);
      if (!v) return std::nullopt;
      o.exec_file = *v;
    } else if (a == "--eval") {
      const std::string* v = need_value(i, a);
      if (!v) return std::nullopt;
      o.eval_code = *v;
      o.has_eval = true;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (o.game_file.empty()) {
      o.game_file = a;
    } else {
      error = "only one game file can be given (got '" + o.game_file + "' and '" + a + "')";
      return std::nullopt;
    }
  }
  return o;
}

int RunnerMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "ludrix: %s\nTry 'ludrix --help'.\n", error.c_str());
    // A usage error shares exit status 2 with a fatal game error.
    return kExitUsage;
  }
  // Help is acted on only after a full parse, so "--help --bogus" still ends with a usage error.
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitOk;
  }
  return Run(*options);
}

}  // namespace lx

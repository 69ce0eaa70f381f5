// External functions: calls into a test library with every argument count
// and mix of kinds, string results, how libraries are found, shared and
// freed, and every message.
#include "functions/external_functions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "code/error.h"
#include "code/function_registry.h"
#include "functions/external_libraries.h"
#include "functions/file_fixture.h"
#include "functions/function_tables.h"
#include "functions/program_parameters.h"

namespace lx::testing {
namespace {

constexpr const char* kDefineError = "Error defining an external function.";
constexpr const char* kSecureMessage = "In secure mode you cannot use DLLs";

class ExternalFunctionsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ResetExternalFunctions();
    PlaceLibrary(Work() / "extlib.so");
  }
  void TearDown() override {
    ResetExternalFunctions();
    SetProgramParameters("", {});
    FileFixture::TearDown();
  }

  // A copy of the test library; a tag makes ext_tag_text of this copy
  // answer it.
  static void PlaceLibrary(const fs::path& path, const std::string& tag = "") {
    std::string bytes = ReadFile(LUDRIX_TEST_LIBRARY);
    ASSERT_FALSE(bytes.empty());
    if (!tag.empty()) {
      const std::string marker = "LXTAG:";
      size_t at = bytes.find(marker);
      ASSERT_NE(at, std::string::npos);
      for (; at != std::string::npos; at = bytes.find(marker, at + 1)) {
        bytes.replace(at + marker.size(), tag.size() + 1, tag + '\0');
      }
    }
    WriteFile(path, bytes);
  }

  // The game file lies in its own folder, apart from the working folder.
  fs::path GameFolder() {
    fs::create_directories(Scratch() / "game");
    SetProgramParameters((Scratch() / "game" / "game.exe").string(), {});
    return Scratch() / "game";
  }

  // Calls a function with any number of arguments, as game code would.
  static CallResult CallWith(std::string_view name, const std::vector<RValue>& args) {
    RegisterAllFunctions();
    SetErrorSettings(ErrorSettings{false, false, false});
    CallResult out;
    const FunctionEntry* f = GetFunction(FindBuiltinFunction(name));
    const int argc = static_cast<int>(args.size());
    if (!f || (f->argc >= 0 && f->argc != argc) || argc > kMaxArguments) {
      ADD_FAILURE() << "cannot call " << name << " with " << argc << " arguments";
      return out;
    }
    RValue slots[kMaxArguments];
    for (int i = 0; i < argc; ++i) slots[i] = args[i];
    SetErrorOccurred(false);
    SetLastError("");
    f->handler(nullptr, nullptr, argc, out.value, slots);
    if (ErrorOccurred()) out.error = LastError();
    return out;
  }

  // external_define of a function of the test library; fails the test
  // unless it gave an id.
  static double Define(const std::string& function, std::vector<RValue> types = {},
                       int result_type = 0, const std::string& library = "extlib.dll") {
    std::vector<RValue> args{library, function, 0, result_type, static_cast<int>(types.size())};
    args.insert(args.end(), types.begin(), types.end());
    CallResult r = CallWith("external_define", args);
    EXPECT_EQ(r.error, "") << function;
    EXPECT_GE(r.value.real(), 0) << function;
    return r.value.real();
  }

  static CallResult CallId(double id, std::vector<RValue> args = {}) {
    args.insert(args.begin(), id);
    return CallWith("external_call", args);
  }
};

// What the test library answers for these arguments passed as these kinds.
std::string Spelled(const std::string& kinds, const std::vector<RValue>& args) {
  std::string out;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i) out += ",";
    if (kinds[i] == 's') {
      out += "s:" + args[i].str();
    } else {
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", args[i].real());
      out += std::string("r:") + number;
    }
  }
  return kinds.empty() ? "none" : out;
}
double Number(const std::string& kinds, const std::vector<RValue>& args) {
  double acc = 0.25;
  for (size_t i = 0; i < kinds.size(); ++i) {
    acc = acc * 3 + (kinds[i] == 's' ? static_cast<double>(args[i].str().size()) : args[i].real());
  }
  return acc;
}

TEST_F(ExternalFunctionsTest, EveryArgumentCountAndMixOfKinds) {
  for (int count = 0; count <= 12; ++count) {
    const int mixes = count <= 4 ? 1 << count : 1;  // more than 4 take only reals
    for (int mix = 0; mix < mixes; ++mix) {
      std::string kinds;
      std::vector<RValue> types;
      std::vector<RValue> args;
      for (int i = 0; i < count; ++i) {
        const bool text = (mix >> (count - 1 - i)) & 1;
        kinds += text ? 's' : 'r';
        types.push_back(text ? 1 : 0);
        if (text) {
          args.push_back("arg " + std::string(static_cast<size_t>(i + 1), 'x') + " \xc3\xa9");
        } else {
          args.push_back(i * 1.25 - 3.5);
        }
      }
      for (const char result : {'r', 's'}) {
        const std::string name = std::string("ext_") + result + "_" + (kinds.empty() ? "v" : kinds);
        SCOPED_TRACE(name);
        const int result_type = result == 's' ? 1 : 0;
        const RValue expected =
            result == 's' ? RValue(Spelled(kinds, args)) : RValue(Number(kinds, args));

        // A call carries at most 16 values, so external_define, with five
        // of its own, can declare at most 11 argument types.
        double id;
        if (count <= 11) {
          std::vector<RValue> define{"extlib.dll", name, count % 2, result_type, count};
          define.insert(define.end(), types.begin(), types.end());
          CallResult defined = CallWith("external_define", define);
          ASSERT_EQ(defined.error, "");
          id = defined.value.real();
        } else {
          std::vector<ValueKind> all_reals(12, kReal);
          id = DefineExternalFunction("extlib.dll", name, kDllStdcall, all_reals,
                                      result == 's' ? kString : kReal);
        }
        ASSERT_GE(id, 0);
        EXPECT_EQ(Describe(CallId(id, args).value), Describe(expected));

        if (count > 8) continue;
        std::vector<RValue> define{"extlib.dll", name};
        if (count <= 4) define.insert(define.end(), types.begin(), types.end());
        define.push_back(result_type);
        CallResult numbered = CallWith("external_define" + std::to_string(count), define);
        ASSERT_EQ(numbered.error, "");
        std::vector<RValue> call{numbered.value};
        call.insert(call.end(), args.begin(), args.end());
        EXPECT_EQ(Describe(CallWith("external_call" + std::to_string(count), call).value),
                  Describe(expected));
      }
    }
  }
}

TEST_F(ExternalFunctionsTest, ValuesArePassedAndReturnedAsDeclared) {
  // The declared kind decides: a string where a real is declared is 0, a
  // real where a string is declared is "".
  const double spell = Define("ext_s_rs", {0, 1}, 1);
  EXPECT_EQ(Describe(CallId(spell, {"7", 2.5}).value), "\"r:0,s:\"");
  const double length = Define("ext_r_s", {1});
  EXPECT_EQ(Describe(CallId(length, {12}).value), "0.75");

  // A string result is the caller's own copy: the library's buffer may
  // change and the argument copies are gone after the call.
  const std::string long_text(5000, 'q');
  const double echo = Define("ext_echo", {1}, 1);
  EXPECT_EQ(CallId(echo, {long_text}).value.str(), long_text);
  const RValue first = CallId(spell, {1, "one"}).value;
  const RValue second = CallId(spell, {2, "two"}).value;
  EXPECT_EQ(first.str(), "r:1,s:one");
  EXPECT_EQ(second.str(), "r:2,s:two");
  // A null string result reads as "".
  EXPECT_EQ(Describe(CallId(Define("ext_null", {}, 1)).value), "\"\"");
  // Any result type but 1 is real.
  EXPECT_EQ(Describe(CallId(Define("ext_r_v", {}, 7)).value), "0.25");
}

TEST_F(ExternalFunctionsTest, DefinitionErrors) {
  const struct {
    const char* function;
    std::vector<RValue> args;
    std::string result;
    std::string error;
  } cases[] = {
      {"external_define",
       {"extlib.dll", "ext_r_r", 0, 0},
       "0",
       "Wrong number of arguments to external_define()"},
      {"external_define",
       {"extlib.dll", "ext_r_rr", 0, 0, 2, 0},
       "0",
       "Wrong number of arguments to external_define()"},
      {"external_define",
       {"extlib.dll", "ext_r_r", 0, 0, 1, 0, 0},
       "0",
       "Wrong number of arguments to external_define()"},
      {"external_define",
       {"extlib.dll", "ext_r_r", 0, 0, -1},
       "0",
       "Wrong number of arguments to external_define()"},
      {"external_define",
       {"extlib.dll", "ext_r_r", 0, 0, 13},
       "0",
       "DLL functions can have at most 12 arguments"},
      {"external_define",
       {"x.dll", "f", 0, 0, 5, 0, 0, 1, 0, 0},
       "0",
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {"external_define", {"nosuch.dll", "ext_r_v", 0, 0, 0}, "-1", kDefineError},
      {"external_define", {"", "ext_r_v", 0, 0, 0}, "-1", kDefineError},
      {"external_define", {"extlib.dll", "ext_nothing", 0, 0, 0}, "-1", kDefineError},
      // Function names are exact; library names are not.
      {"external_define", {"extlib.dll", "EXT_R_V", 0, 0, 0}, "-1", kDefineError},
      {"external_define", {"EXTLIB.DLL", "ext_r_v", 0, 0, 0}, "0", ""},
      // What the library's own dependencies export is not the library's.
      {"external_define", {"extlib.dll", "strlen", 0, 0, 1, 1}, "-1", kDefineError},
      {"external_define1", {"nosuch", "ext_r_r", 0, 0}, "-1", kDefineError},
      {"external_define5", {"extlib", "ext_r_rrrrx", 0}, "-1", kDefineError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.args[0]) + " " + Describe(c.args[1]));
    ResetExternalFunctions();
    CallResult r = CallWith(c.function, c.args);
    EXPECT_EQ(Describe(r.value), c.result);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(ExternalFunctionsTest, BadCallsDoNothingSilently) {
  EXPECT_EQ(Define("ext_counter"), 0);
  // A failed definition keeps no entry: ids stay the table's indices.
  EXPECT_EQ(CallWith("external_define0", {"extlib.dll", "ext_nothing", 0}).value.real(), -1);
  const double spell = Define("ext_s_r", {0}, 1);
  EXPECT_EQ(spell, 1);

  const struct {
    const char* function;
    std::vector<RValue> args;
  } cases[] = {
      {"external_call", {}},
      {"external_call", {2}},
      {"external_call", {-1}},
      {"external_call", {1e300}},
      {"external_call", {spell}},
      {"external_call", {spell, 1, 2}},
      {"external_call0", {spell}},
      {"external_call2", {spell, 1, 2}},
      {"external_free", {"nosuch.dll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " with " + std::to_string(c.args.size()));
    CallResult r = CallWith(c.function, c.args);
    EXPECT_EQ(Describe(r.value), "0");
    EXPECT_EQ(r.error, "");
  }
  EXPECT_EQ(CallId(0).value.real(), 1);  // the counter was never called above
}

TEST_F(ExternalFunctionsTest, SecureModeRefusesEveryUse) {
  const double id = Define("ext_r_v");
  SetSecureMode(true);
  const struct {
    const char* function;
    std::vector<RValue> args;
  } cases[] = {
      {"external_define", {"extlib.dll", "ext_r_v", 0, 0, 0}},
      {"external_define", {"extlib.dll", "ext_r_v", 0, 0}},  // before the count check
      {"external_define0", {"extlib.dll", "ext_r_v", 0}},
      {"external_define4", {"extlib.dll", "ext_r_rrrr", 0, 0, 0, 0, 0}},
      {"external_define8", {"extlib.dll", "ext_r_rrrrrrrr", 0}},
      {"external_call", {id}},
      {"external_call0", {id}},
      {"external_free", {"extlib.dll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    CallResult r = CallWith(c.function, c.args);
    EXPECT_EQ(Describe(r.value), "0");
    EXPECT_EQ(r.error, kSecureMessage);
  }
  SetSecureMode(false);
  EXPECT_EQ(CallId(id).value.real(), 0.25);  // nothing was freed or defined
  EXPECT_EQ(CallWith("external_define0", {"extlib.dll", "ext_r_v", 0}).value.real(), 1);
}

TEST_F(ExternalFunctionsTest, OneLibraryNameSharesOneCopyAndIsFreedOnce) {
  PlaceLibrary(Work() / "other.so");
  // Two names of one library share its copy; a second name of the same
  // file loads it once more.
  const double a = Define("ext_counter", {}, 0, "Other.dll");
  const double b = Define("ext_counter", {}, 0, "OTHER.DLL");
  const double c = Define("ext_counter", {}, 0, "other.so");
  EXPECT_EQ(CallId(a).value.real(), 1);
  EXPECT_EQ(CallId(b).value.real(), 2);
  EXPECT_EQ(CallId(c).value.real(), 3);

  CallWith("external_free", {"other.DLL"});
  EXPECT_EQ(Describe(CallId(a).value), "0");
  EXPECT_EQ(Describe(CallId(b).value), "0");
  // Unloaded once: the other name still holds the library, state and all.
  EXPECT_EQ(CallId(c).value.real(), 4);
  CallWith("external_free", {"other.so"});
  EXPECT_EQ(Describe(CallId(c).value), "0");

  // Once freed, the library is gone: a new definition loads it afresh.
  const double d = Define("ext_counter", {}, 0, "other.dll");
  EXPECT_EQ(CallId(d).value.real(), 1);
  EXPECT_EQ(Describe(CallId(a).value), "0");  // old ids stay freed

  // A missing function leaves a shared copy alone ...
  EXPECT_EQ(CallWith("external_define0", {"other.dll", "ext_nothing", 0}).value.real(), -1);
  EXPECT_EQ(CallId(d).value.real(), 2);
  // ... and keeps no copy it loaded itself: such a copy would outlive the
  // next free, and the counter would go on.
  CallWith("external_free", {"other.dll"});
  EXPECT_EQ(CallWith("external_define0", {"other.dll", "ext_nothing", 0}).value.real(), -1);
  const double e = Define("ext_counter", {}, 0, "other.dll");
  EXPECT_EQ(CallId(e).value.real(), 1);
  CallWith("external_free", {"other.dll"});
  EXPECT_EQ(CallId(Define("ext_counter", {}, 0, "other.dll")).value.real(), 1);
}

TEST_F(ExternalFunctionsTest, LibrariesAreFoundBesideTheGameThenInTheWorkingFolder) {
  const struct {
    const char* name;                 // as the game writes it
    std::vector<std::string> places;  // copies, "game/..." or "work/...", tagged by their place
    std::string found;                // the place whose copy is loaded, "" for none
  } cases[] = {
      {"mylib.dll", {"game/mylib.so", "work/mylib.so"}, "game/mylib.so"},
      {"mylib", {"work/mylib.so"}, "work/mylib.so"},
      {"MyLib.DLL", {"game/MYLIB.so"}, "game/MYLIB.so"},
      {"mylib.dll", {"game/libmylib.so", "work/mylib.so"}, "game/libmylib.so"},
      {"mylib.dll", {"work/libmylib.so", "work/mylib.so"}, "work/mylib.so"},
      {"mylib.dll", {"work/mylib.dll"}, "work/mylib.dll"},
      {"libmylib.so.2", {"work/libmylib.so.2"}, "work/libmylib.so.2"},
      {"Plugins\\Sound.dll", {"game/plugins/libsound.so"}, "game/plugins/libsound.so"},
      {"mylib.dll", {"work/mylib.so/x", "work/libmylib.so"}, "work/libmylib.so"},
      {"mylib.dll", {"elsewhere/mylib.so"}, ""},
      {"elsewhere/mylib.so", {"elsewhere/mylib.so"}, ""},
      {"../elsewhere/mylib.so", {"elsewhere/mylib.so"}, "elsewhere/mylib.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetExternalFunctions();
    fs::remove_all(Scratch() / "game");
    fs::remove_all(Scratch() / "elsewhere");
    for (const fs::directory_entry& entry : fs::directory_iterator(Work())) {
      fs::remove_all(entry.path());
    }
    GameFolder();
    for (const std::string& place : c.places) PlaceLibrary(Scratch() / place, place);
    CallResult r = CallWith("external_define0", {c.name, "ext_tag_text", 1});
    if (c.found.empty()) {
      EXPECT_EQ(r.error, kDefineError);
      continue;
    }
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(CallId(r.value.real()).value.str(), c.found);
  }
}

TEST_F(ExternalFunctionsTest, PathsAreLoadedWhereTheyPointAndNamesNeverFromTheSystem) {
  PlaceLibrary(Scratch() / "abs" / "libthing.so", "abs");
  const std::string folder = (Scratch() / "abs").string();
  const double id = Define("ext_tag_text", {}, 1, folder + "/thing.dll");
  EXPECT_EQ(CallId(id).value.str(), "abs");
  EXPECT_EQ(CallId(Define("ext_tag_text", {}, 1, LUDRIX_TEST_LIBRARY)).value.str(), "original");

  // A bare name is never handed to the system's library search.
  for (const char* system_library : {"libc.so.6", "libm.so.6", "c", "m.dll"}) {
    SCOPED_TRACE(system_library);
    EXPECT_EQ(CallWith("external_define1", {system_library, "cos", 0, 0}).error, kDefineError);
  }
}

TEST_F(ExternalFunctionsTest, CandidatesInOrder) {
  // Folders that do not exist keep every name as written.
  const std::string g = (Scratch() / "g").string();
  const std::string w = (Scratch() / "w").string();
  using Names = std::vector<std::string>;
  EXPECT_EQ(LibraryCandidates("Net.dll", g, w),
            (Names{g + "/Net.so", g + "/libNet.so", g + "/Net.dll", w + "/Net.so", w + "/libNet.so",
                   w + "/Net.dll"}));
  EXPECT_EQ(LibraryCandidates("sub\\net", "", w + "/"),
            (Names{w + "/sub/net.so", w + "/sub/libnet.so", w + "/sub/net"}));
  EXPECT_EQ(LibraryCandidates(g + "/x.DLL", g, w),
            (Names{g + "/x.so", g + "/libx.so", g + "/x.DLL"}));
  EXPECT_EQ(LibraryCandidates("net.dll", w, w + "/."),
            (Names{w + "/net.so", w + "/libnet.so", w + "/net.dll"}));
  EXPECT_TRUE(LibraryCandidates("folder\\", g, w).empty());
  EXPECT_TRUE(LibraryCandidates("", g, w).empty());
}

}  // namespace
}  // namespace lx::testing

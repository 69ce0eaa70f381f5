/*
 * Tests for error text and reporting. FormatCodeError turns a source position into a line, a
 * column and the line's text, keeps only the first message, and appends a place when a code
 * locator knows the source. ReportError and ReportErrorInContext add an event or time-line header
 * and choose the dialog buttons. They also handle abort and write game_errors.log according to
 * ErrorSettings. The fixture installs dialogs that record whole requests and press a chosen
 * button, and it deletes the log before and after each test.
 */
#include "code/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "code/code.h"
#include "code_test_util.h"
#include "platform/platform.h"
#include "world/instance.h"

namespace lx {
namespace {

// Dialogs that record every message and press a chosen button.
class RecordingDialogs : public platform::Dialogs {
 public:
  explicit RecordingDialogs(std::vector<platform::MessageRequest>* log, platform::Button answer)
      : log_(log), answer_(answer) {}
  platform::Button ShowMessage(const platform::MessageRequest& r) override {
    log_->push_back(r);
    return answer_;
  }

 private:
  std::vector<platform::MessageRequest>* log_;
  platform::Button answer_;
};

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InitLanguageForTests();
    ResetErrorState();
    // Ignore is the default answer unless a test picks another.
    Answer(platform::Button::Ignore);
    std::remove("game_errors.log");
  }
  void TearDown() override {
    platform::Install(platform::Platform{});
    ResetErrorState();
    // Hooks and settings go back to their defaults so later tests see no dialogs, context or abort
    // handler.
    SetErrorSettings(ErrorSettings{false, false, false});
    SetEventContextProvider(nullptr);
    SetAbortRequestHandler(nullptr);
    std::remove("game_errors.log");
  }
  void Answer(platform::Button b) {
    platform::Platform p;
    p.dialogs = std::make_unique<RecordingDialogs>(&shown, b);
    platform::Install(std::move(p));
  }
  static std::string LogText() {
    // The log is read in binary so its \r\n pairs compare exactly.
    std::ifstream in("game_errors.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<platform::MessageRequest> shown;
};

TEST(FormatCodeErrorTest, LineColumnAndLineText) {
  struct Case {
    const char* source;
    bool expression;
    int position;
    const char* text;
  } cases[] = {
      {"a = 1\r\nb = c", false, 13,
       "Error in code at line 2:\r   \nb = c\r\rat position 6: Unknown"},
      {"X = Y", false, 0, "Error in code at line 1:\r   X = Y\r\rat position 1: Unknown"},
      {"X = Y", false, 99, "Error in code at line 1:\r   X = Y\r\rat position 5: Unknown"},
      {"a\rbc\rd", false, 4, "Error in code at line 2:\r   bc\r\rat position 2: Unknown"},
      // On the carriage return itself: the next line, column 0.
      {"a\rbc", false, 2, "Error in code at line 2:\r   bc\r\rat position 0: Unknown"},
      {"1 +\r\n(2", true, 6, "Error in expression:1 +\r\n(2\r position 2: Unknown"},
      {"", false, 1, "Error in code at line 1:\r   \r\rat position 1: Unknown"},
  };
  for (const Case& c : cases) {
    CCode code(c.source, c.expression);
    ClearCompileError();
    FormatCodeError(&code, c.position, "Unknown");
    EXPECT_EQ(RecordedMessage(), c.text) << c.source;
  }
}

TEST(FormatCodeErrorTest, OnlyTheFirstMessageCounts) {
  CCode code("X", false);
  ClearCompileError();
  FormatCodeError(&code, 1, "first");
  FormatCodeError(&code, 1, "second");
  // The second message is dropped, but the error flag stays set.
  EXPECT_TRUE(CompileErrorFlag());
  EXPECT_EQ(testing::ErrorTail(RecordedMessage()), "1: first");
}

// Run from a project folder, the place of the code follows the message,
// which stays as it is; the locator is told the event being performed.
TEST(FormatCodeErrorTest, ALocatorAddsThePlaceAfterTheMessage) {
  std::string seen_source;
  int seen_position = 0;
  std::string seen_object;
  // The context provider fills only the object name, which the locator then receives through the
  // event it is given.
  SetEventContextProvider([](EventContext& c) {
    c.object_name = "obj_a";
    return true;
  });
  SetCodeLocator([&](std::string_view source, int position, const EventContext* event) {
    seen_source = source;
    seen_position = position;
    seen_object = event ? event->object_name : "";
    // An empty result from the locator means no place is appended.
    return std::string(source == "a = 1\r\nb = c" ? "objects/obj_a/step.lxs:2" : "");
  });
  CCode code("a = 1\r\nb = c", false);
  ClearCompileError();
  FormatCodeError(&code, 99, "Unknown");
  EXPECT_EQ(RecordedMessage(),
            "Error in code at line 2:\r   \nb = c\r\rat position 6: Unknown"
            "\r\rin objects/obj_a/step.lxs:2");
  EXPECT_EQ(seen_position, 12) << "the position clamped as the message counts it";
  EXPECT_EQ(RecordedPosition(), 12);
  EXPECT_EQ(RecordedProblem(), "Unknown");
  EXPECT_EQ(seen_object, "obj_a");

  CCode other("X", false);
  ClearCompileError();
  FormatCodeError(&other, 1, "Unknown");
  EXPECT_EQ(RecordedMessage(), "Error in code at line 1:\r   X\r\rat position 1: Unknown")
      << "code the locator does not know gets no place";
  // Both hooks are cleared so later tests format without a place.
  SetCodeLocator(nullptr);
  SetEventContextProvider(nullptr);
  ClearCompileError();
}

// The header is the kind, then the action number (index + 1), the event and the object, joined by
// \r\n, followed by a blank line and the message. A non-fatal error offers Abort and Ignore with
// Ignore as default; a fatal one offers only Abort.
TEST_F(ErrorReportTest, ContextNamesTheEventOrTheTimeLine) {
  SetErrorSettings(ErrorSettings{true, false, false});
  SetEventContextProvider([](EventContext& c) {
    c.action_index = 0;
    c.event_name = "Step Event";
    c.object_name = "obj_a";
    return true;
  });
  testing::Ran r = testing::RunText("a = 1\r\nb = Y");
  ASSERT_FALSE(r.ok);
  ReportErrorInContext(r.error, false);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "ERROR in\r\naction number 1\r\nof Step Event\r\nfor object obj_a:\r\n\r\n"
            "Error in code at line 2:\r   \nb = Y\r\rat position 6: Unknown variable Y");
  EXPECT_EQ(shown[0].buttons,
            (std::vector<platform::Button>{platform::Button::Abort, platform::Button::Ignore}));
  EXPECT_EQ(shown[0].default_button, platform::Button::Ignore);

  // A time-line context replaces the event and object lines with the time step and the time line's
  // name.
  SetEventContextProvider([](EventContext& c) {
    c.time_line = true;
    c.action_index = 2;
    c.step = 30;
    c.time_line_name = "tl_intro";
    return true;
  });
  ReportErrorInContext("boom", true);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text,
            "FATAL ERROR in\r\naction number 3\r\nat time step 30\r\nof time line tl_intro:"
            "\r\n\r\nboom");
  EXPECT_EQ(shown[1].buttons, std::vector<platform::Button>{platform::Button::Abort});
}

// Pressing Abort makes the error fatal and calls the handler once. Later reports are dropped, so
// LastError stays "first".
TEST_F(ErrorReportTest, PressingAbortMakesTheErrorFatal) {
  SetErrorSettings(ErrorSettings{true, false, false});
  int aborts = 0;
  SetAbortRequestHandler([&] { ++aborts; });
  Answer(platform::Button::Abort);
  ReportError("first", false);
  EXPECT_TRUE(Aborting());
  EXPECT_EQ(aborts, 1);
  ReportError("second", false);  // ignored once aborting
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(LastError(), "first");
}

// With all three settings on, the first error aborts at once and offers only Abort. The log holds
// that message followed by three \r\n pairs.
TEST_F(ErrorReportTest, AbortOnErrorsEndsTheGameAtTheFirstError) {
  SetErrorSettings(ErrorSettings{true, true, true});
  int aborts = 0;
  SetAbortRequestHandler([&] { ++aborts; });
  ReportError("one", false);
  ReportError("two", false);
  EXPECT_EQ(aborts, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].buttons, std::vector<platform::Button>{platform::Button::Abort});
  EXPECT_EQ(LogText(), "one\r\n\r\n\r\n");
}

// The old log is discarded on the first write and later errors are appended. With display off no
// dialog appears, yet the error is still counted and nothing aborts.
TEST_F(ErrorReportTest, LogOnlyAppendsAfterRecreatingOnce) {
  {
    std::ofstream old("game_errors.log");
    old << "from an earlier run";
  }
  SetErrorSettings(ErrorSettings{false, true, false});
  ReportError("a", false);
  ReportError("b", false);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(LogText(), "a\r\n\r\n\r\nb\r\n\r\n\r\n");
  EXPECT_TRUE(ErrorOccurred());
  EXPECT_FALSE(Aborting());
}

// error_occurred and error_last can be written from code. After ReportError they read 1 and
// 'later'; writing 0.4 to error_occurred reads back as 0.
TEST_F(ErrorReportTest, ErrorVariablesFollowTheState) {
  testing::Ran r = testing::RunText(
      "error_occurred = 0; a = error_occurred; error_last = 'X'; b = error_last;"
      "error_occurred = 0.5; c = error_occurred");
  ASSERT_TRUE(r.ok) << r.error;
  ReportError("later", false);
  EXPECT_TRUE(ErrorOccurred());
  EXPECT_EQ(LastError(), "later");
  CInstance inst(100000, 0);
  ASSERT_TRUE(testing::RunText("a = error_occurred; b = error_last", &inst).ok);
  EXPECT_EQ(testing::VarText(inst, "a"), "1");
  EXPECT_EQ(testing::VarText(inst, "b"), "'later'");
  ASSERT_TRUE(testing::RunText("error_occurred = 0.4; a = error_occurred", &inst).ok);
  EXPECT_EQ(testing::VarText(inst, "a"), "0");
}

}  // namespace
}  // namespace lx

// Input scripts: the lines they hold, the lines a recording writes, and the
// faults that stop a run.
#include "runner/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx {
namespace {

// Parses under the file name in.txt and fails the test with the parser's message if it refuses;
// the events read are returned either way.
std::vector<RScriptedInput> Parse(const std::string& text) {
  std::vector<RScriptedInput> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, "in.txt", events, error)) << error;
  return events;
}

// Expects the parse to fail and returns its message for the caller to check.
std::string ParseError(const std::string& text) {
  std::vector<RScriptedInput> events;
  std::string error;
  EXPECT_FALSE(ParseInputScript(text, "in.txt", events, error)) << text;
  return error;
}

TEST(InputScript, EveryKindOfLineReadsAndWritesBackTheSame) {
  const std::vector<std::string> lines = {
      "1 key press 37",
      "1 key release 255",
      "2 text hello world",
      "2 text caf\xC3\xA9 \\\\ \\b\\r\\t\\e\\x01\\x7F",
      "2 text \\x20",
      "3 mouse -5 480",
      "3 button press left",
      "3 button release middle",
      "4 wheel up",
      "4 wheel down",
      "5 joystick 1 axis x -1",
      "5 joystick 2 axis v 0.5",
      "5 joystick 1 axis u 1.000030518509476",
      "6 joystick 2 button 32 press",
      "6 joystick 1 button 1 release",
      "7 joystick 1 pov 270",
      "7 joystick 2 pov -1",
  };
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  const auto events = Parse(text);
  ASSERT_EQ(events.size(), lines.size());
  // FormatInputLine must write each event back exactly as read, so these lines are also the form a
  // recording produces.
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(FormatInputLine(events[i].step, events[i].event), lines[i]);
  }
  // The characters as the game gets them: one byte each.
  EXPECT_EQ(events[3].event.text, "caf\xE9 \\ \b\r\t\x1b\x01\x7F");
  // A lone space is written as \x20 and read back as one space.
  EXPECT_EQ(events[4].event.text, " ");
  EXPECT_EQ(events[5].event.x, -5);
  // Button middle reads as code 3, and joystick 2's axis v as code 5 on stick 2.
  EXPECT_EQ(events[7].event.code, 3);
  EXPECT_EQ(events[11].event.code, 5);
  EXPECT_EQ(events[11].event.stick, 2);
}

TEST(InputScript, RecordedTextOfEveryByteReadsBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  all += "  ";  // trailing spaces must survive editors
  RInputEvent e;
  e.kind = InputEventKind::kText;
  e.text = all;
  const std::string line = FormatInputLine(9, e);
  // The formatter escapes the trailing spaces, so the line does not end in a space and the text
  // still reads back whole.
  EXPECT_NE(line.back(), ' ');
  const auto events = Parse(line);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.text, all);
}

TEST(InputScript, CommentsBlankLinesAndOrder) {
  // Blank and comment lines, \r\n endings and a trailing comment after a key event are skipped,
  // but in a text event # and everything after it are typed characters.
  const auto events = Parse(
      "# a comment\n"
      "\n"
      "   \t\n"
      "  # indented comment\r\n"
      "3 key press 40   # trailing comment\r\n"
      "1 text # is typed\n"
      "3 key release 40\n"
      "2 wheel up\n");
  ASSERT_EQ(events.size(), 4u);
  // By step; within a step in file order.
  EXPECT_EQ(events[0].step, 1);
  EXPECT_EQ(events[0].event.text, "# is typed");
  EXPECT_EQ(events[1].step, 2);
  EXPECT_EQ(events[2].event.kind, InputEventKind::kKeyDown);
  EXPECT_EQ(events[3].event.kind, InputEventKind::kKeyUp);
}

TEST(InputScript, MalformedLinesNameTheFileLineAndFault) {
  struct Case {
    std::string line;
    std::string error;
  };
  const Case cases[] = {
      {"0 key press 1", "\"0\" is no step (steps are whole numbers from 1)"},
      {"x key press 1", "\"x\" is no step"},
      {"1", "the step needs an event"},
      {"1 jump", "\"jump\" is no event (events are key, text, mouse, button, wheel and joystick)"},
      {"1 key hold 37", "\"hold\" is neither press nor release"},
      {"1 key press 256", "\"256\" is no key code (codes are 0 to 255)"},
      {"1 key press", "expected \"STEP key press|release CODE\""},
      {"1 key press 37 38", "expected \"STEP key press|release CODE\""},
      {"1 text", "text needs the characters typed after it"},
      {"1 text a\\", "a backslash ends the text"},
      {"1 text \\q", "unknown escape \\q"},
      {"1 text \\x4", "\\x needs two hexadecimal digits"},
      {"1 mouse 1.5 2", "the mouse needs a window point of two whole numbers"},
      {"1 mouse 1", "expected \"STEP mouse X Y\""},
      {"1 button press back", "\"back\" is no button (left, right or middle)"},
      {"1 wheel left", "the wheel turns up or down, not \"left\""},
      {"1 joystick 3 axis x 0", "with N 1 or 2"},
      {"1 joystick 1 axis w 0", "\"w\" is no axis (x, y, z, r, u or v)"},
      {"1 joystick 1 axis x 1.5", "\"1.5\" is no axis value (from -1 to 1)"},
      {"1 joystick 1 axis x nan", "is no axis value"},
      {"1 joystick 1 button 0 press", "\"0\" is no joystick button (1 to 32)"},
      {"1 joystick 1 button 33 press", "is no joystick button"},
      {"1 joystick 1 pov 361", "\"361\" is no point of view (0 to 360, -1 centred)"},
      {"1 joystick 1 pov -2", "is no point of view"},
      {"1 joystick 1 rumble 1", "a joystick event is axis, button or pov, not \"rumble\""},
  };
  for (const Case& c : cases) {
    // The bad line is always third, after a comment and a good line, so each error must begin with
    // in.txt:3: and comment lines count in the numbering; the expected text need only appear
    // somewhere in the message.
    const std::string error = ParseError("# first\n1 key press 37\n" + c.line + "\n");
    EXPECT_EQ(error.rfind("in.txt:3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " -> " << error;
  }
}

}  // namespace
}  // namespace lx

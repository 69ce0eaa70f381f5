// Desktop keys as virtual-key codes. Scancodes are USB HID usage ids;
// keycodes are the layout's characters.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace lx::platform {
namespace {

TEST(SdlKeys, VirtualKeyCodes) {
  struct Case {
    int scancode;
    int32_t keycode;
    bool num_lock;
    int expected;
    const char* what;
  };
  // Letters follow the keycode, so a layout that types a on another key still gives 65, and a
  // keycode with bit 0x40000000 set carries no character and falls back to the scancode's place;
  // digit keys go by scancode alone, and keypad keys change with Num Lock.
  const Case cases[] = {
      {0x04, 'a', true, 65, "A"},
      {0x14, 'a', true, 65, "the A key of a French layout (Q place)"},
      {0x04, 0x40000000 | 0x04, true, 65, "a layout without Latin letters keeps the place"},
      {0x1E, '&', true, 49, "digit 1 whatever the layout types"},
      {0x27, '0', true, 48, "digit 0"},
      {0x3A, 0, true, 112, "F1"},
      {0x3E, 0, true, 116, "F5"},
      {0x45, 0, true, 123, "F12"},
      {0x29, 27, true, 27, "escape"},
      {0x2A, 8, true, 8, "backspace"},
      {0x28, 13, true, 13, "enter"},
      {0x58, 0, true, 13, "keypad enter"},
      {0x2C, ' ', true, 32, "space"},
      {0x50, 0, true, 37, "left"},
      {0x52, 0, true, 38, "up"},
      {0x4F, 0, true, 39, "right"},
      {0x51, 0, true, 40, "down"},
      {0x60, 0, true, 104, "keypad 8 with Num Lock"},
      {0x60, 0, false, 38, "keypad 8 without: up"},
      {0x62, 0, true, 96, "keypad 0"},
      {0x62, 0, false, 45, "keypad 0 without: insert"},
      {0x63, 0, false, 46, "keypad point without: delete"},
      {0x55, 0, true, 106, "keypad multiply"},
      {0x54, 0, true, 111, "keypad divide"},
      {0xE1, 0, true, 160, "left shift"},
      {0xE5, 0, true, 161, "right shift"},
      {0xE0, 0, true, 162, "left control"},
      {0xE6, 0, true, 165, "right alt"},
      {0x53, 0, true, 144, "num lock"},
      {0x33, ';', true, 186, "semicolon"},
      {0x7F, 0, true, 0, "mute has no code"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOf(c.scancode, c.keycode, c.num_lock), c.expected) << c.what;
  }
  // Left and right variants map to their generic key: 160 gives 16, 163 gives 17 and 165 gives 18,
  // while 16, already generic, gives 0.
  EXPECT_EQ(GenericModifierOf(160), 16);
  EXPECT_EQ(GenericModifierOf(163), 17);
  EXPECT_EQ(GenericModifierOf(165), 18);
  EXPECT_EQ(GenericModifierOf(16), 0);
  // Enter and backspace codes are also their control characters; a letter code has none and gives
  // 0.
  EXPECT_EQ(ControlCharacterOf(13), 13);
  EXPECT_EQ(ControlCharacterOf(8), 8);
  EXPECT_EQ(ControlCharacterOf(65), 0);
}

TEST(TextEncoding, Utf8AndLatin1) {
  EXPECT_EQ(Utf8ToLatin1("caf\xC3\xA9 \xE2\x82\xAC!"), "caf\xE9 ?!");  // the euro is no Latin-1
  EXPECT_EQ(Utf8ToLatin1("\xE9t\xC3"), "\xE9t\xC3");  // stray bytes stand for themselves
  EXPECT_EQ(Utf8ToLatin1("\xC0\x80"), "\xC0\x80");    // an overlong form is no character
  // Bytes 1 to 255 survive Latin-1 to UTF-8 and back unchanged, so the two conversions undo each
  // other on such text.
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
}

}  // namespace
}  // namespace lx::platform

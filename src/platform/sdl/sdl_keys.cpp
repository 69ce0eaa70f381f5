/*
 * Converts SDL key identifiers into the virtual-key codes the header lists, and derives a shared
 * modifier code and a control character from such a code. VirtualKeyOf tries its cases in a fixed
 * order: the layout's letter, the physical letter, digit and function rows, the keypad, and then a
 * table of single keys. The first case that gives a nonzero code wins. The window code calls
 * VirtualKeyOf on each key press and on each keyboard poll, then passes the code it got to
 * GenericModifierOf and ControlCharacterOf.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace lx::platform {

namespace {

// Gives 0 for any scancode that is not on the keypad, which sends VirtualKeyOf on to its own
// table. Num Lock changes only the digits and the decimal key.
int KeypadKey(SDL_Scancode sc, bool num_lock) {
  // Digits and the decimal point give navigation keys while Num Lock is off.
  static constexpr int kNavigation[] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};
  int digit = -1;
  // KP_0 is tested on its own because this range covers only KP_1 to KP_9; for example, KP_4 gives
  // digit 4.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) digit = sc - SDL_SCANCODE_KP_1 + 1;
  if (sc == SDL_SCANCODE_KP_0) digit = 0;
  // With Num Lock on, digit d gives 96 + d, so KP_5 gives 101. With it off, the digit indexes the
  // table: KP_7 gives 36, the same code Home gets in VirtualKeyOf, and KP_5 gives 12, as Clear
  // does.
  if (digit >= 0) return num_lock ? 96 + digit : kNavigation[digit];
  switch (sc) {
    case SDL_SCANCODE_KP_PERIOD:
    case SDL_SCANCODE_KP_COMMA:
      // With Num Lock off, the keypad's decimal key gives 46, the code Delete gets. So does the
      // keypad comma, on keyboards that have one.
      return num_lock ? 110 : 46;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_KP_EQUALS:
      // The keypad's equals key shares 187 with the main row's equals key.
      return 187;
    default:
      return 0;
  }
}

}  // namespace

// Only letters go by keycode; digits and punctuation go by scancode, so the symbols a layout puts
// on those keys never change their codes. For example, a key whose layout symbol is 'q' gives 81
// wherever it sits.
int VirtualKeyOf(int scancode, int32_t keycode, bool num_lock) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  // Letters follow the layout; a layout without Latin letters keeps the
  // key's place.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers SDL_SCANCODE_0 after 9, so this range covers 1 to 9 and 0 is tested next. Shifted
  // layout symbols on the digit row do not change the result.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  // F1 to F12 give 112 to 123. SDL numbers F13 to F24 in a separate block, so they get their own
  // offset and carry on from 124 to 135.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 124 + (sc - SDL_SCANCODE_F13);
  // The keypad is checked before the switch below, which has no keypad cases. A 0 from KeypadKey
  // means the key is not on the keypad.
  if (const int k = KeypadKey(sc, num_lock)) return k;
  switch (sc) {
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_CLEAR:
      return 12;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
      return 13;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_SELECT:
      return 41;
    case SDL_SCANCODE_EXECUTE:
      return 43;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_HELP:
      return 47;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_SLEEP:
      return 95;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_LSHIFT:
      return 160;
    case SDL_SCANCODE_RSHIFT:
      return 161;
    case SDL_SCANCODE_LCTRL:
      return 162;
    case SDL_SCANCODE_RCTRL:
      return 163;
    case SDL_SCANCODE_LALT:
      return 164;
    case SDL_SCANCODE_RALT:
      return 165;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    default:
      // Callers skip a 0 code: TranslateKey sends nothing for it, and KeyHeld ignores it.
      return 0;
  }
}

// TranslateKey sends this result as a second key event after the side's own code. KeyHeld also
// compares against it, so asking for 16 is true while either shift is held.
int GenericModifierOf(int key) {
  if (key == 160 || key == 161) return 16;
  if (key == 162 || key == 163) return 17;
  if (key == 164 || key == 165) return 18;
  return 0;
}

// Only these four codes stand for themselves as characters. TranslateKey derives Ctrl+letter
// characters separately.
int ControlCharacterOf(int key) {
  switch (key) {
    case 8:
    case 9:
    case 13:
    case 27:
      return key;
    default:
      return 0;
  }
}

}  // namespace lx::platform

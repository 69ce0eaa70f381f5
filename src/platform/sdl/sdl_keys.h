// Keys of the desktop as the virtual-key codes games know: letters 65..90 by
// the current layout, digits 48..57, function keys 112..135, the keypad
// 96..111 (its navigation keys while Num Lock is off), arrows, modifiers with
// their left and right codes 160..165.
//
// Scancodes are USB HID usage ids (as SDL numbers them); keycodes are the
// layout's symbol for the key (a letter's lower-case character).
#pragma once

#include <cstdint>

namespace lx::platform {

// 0 when the key has no code.
int VirtualKeyOf(int scancode, int32_t keycode, bool num_lock);
// 16 for 160 and 161 (shift), 17 for 162, 163 (control), 18 for 164, 165
// (alt); 0 for any other key.
int GenericModifierOf(int key);
// The character a key types besides any text: backspace 8, tab 9, enter 13,
// escape 27; 0 for other keys.
int ControlCharacterOf(int key);

}  // namespace lx::platform

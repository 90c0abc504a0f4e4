// Translation of X key symbols into the window system's virtual keys and
// Windows-1252 characters.
#pragma once

#include <cstdint>

namespace w32::present {

// The virtual-key code of an X key symbol; 0 when the key has none.
int VirtualKeyFromKeysym(unsigned long keysym);

// What one X key press becomes.
struct KeyInput {
  int vk = 0;            // inject this key (down now, up on release); 0: none
  unsigned char ch = 0;  // else inject this character alone; 0: nothing
};

// `keysym` is the symbol under the current modifiers, `text`/`textLength`
// what the X keyboard layout types (Latin-1 bytes). A key whose virtual key
// would type the same character (or none) goes in as a key; a character the
// window system would not make from that key (another layout, a composed
// key, a letter under Caps Lock) goes in as a plain Windows-1252 character;
// with Control or Alt held the key always goes in as a key, so shortcuts
// keep working.
KeyInput TranslateKeyPress(unsigned long keysym, const char* text, int textLength, bool shift,
                           bool controlOrAlt);

}  // namespace w32::present

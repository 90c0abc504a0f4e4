// X key symbols into virtual keys and characters.
#include "keymap.h"

#include <X11/keysym.h>

#include <cstring>

#include <gtest/gtest.h>

#include "w32/input.h"

namespace w32::present {
namespace {

TEST(KeymapTest, KeyPressesBecomeKeysOrCharacters) {
  struct Case {
    unsigned long keysym;
    const char* text;
    bool shift, ctrlAlt;
    int vk;
    unsigned char ch;
  } cases[] = {
      {XK_a, "a", false, false, 'A', 0},
      {XK_A, "A", true, false, 'A', 0},
      {XK_A, "A", false, false, 0, 'A'},  // Caps Lock: the window system would type 'a'
      {XK_7, "7", false, false, '7', 0},
      {XK_ampersand, "&", true, false, '7', 0},
      {XK_question, "?", true, false, VK_OEM_2, 0},
      {XK_Return, "\r", false, false, VK_RETURN, 0},
      {XK_KP_Enter, "\r", false, false, VK_RETURN, 0},
      {XK_Escape, "\x1b", false, false, VK_ESCAPE, 0},
      {XK_ISO_Left_Tab, "", true, false, VK_TAB, 0},
      {XK_BackSpace, "\b", false, false, VK_BACK, 0},
      {XK_Delete, "\x7f", false, false, VK_DELETE, 0},
      {XK_Left, "", false, false, VK_LEFT, 0},
      {XK_End, "", false, false, VK_END, 0},
      {XK_F5, "", false, false, VK_F1 + 4, 0},
      {XK_Control_L, "", false, false, VK_CONTROL, 0},
      {XK_Alt_R, "", false, false, VK_MENU, 0},
      {XK_KP_3, "3", false, false, VK_NUMPAD0 + 3, 0},
      {XK_a, "\x01", false, true, 'A', 0},  // Control+A: a shortcut key
      // Another layout: the key types what the US layout would not.
      {XK_eacute, "\xe9", false, false, 0, 0xE9},
      {XK_z, "y", false, false, 0, 'y'},
      {XK_EuroSign, "", false, false, 0, 0x80},
      {XK_Hangul, "", false, false, 0, 0},  // nothing for it
  };
  for (const Case& c : cases) {
    const KeyInput k = TranslateKeyPress(c.keysym, c.text, static_cast<int>(std::strlen(c.text)),
                                         c.shift, c.ctrlAlt);
    EXPECT_EQ(k.vk, c.vk) << std::hex << c.keysym;
    EXPECT_EQ(k.ch, c.ch) << std::hex << c.keysym;
  }
}

}  // namespace
}  // namespace w32::present

// X key symbols into virtual keys and characters.
#include "keymap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "w32/input.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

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

std::string g_typed;

LRESULT TypingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR) {
    g_typed += static_cast<char>(wp);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

// What a key press becomes goes through the window system as a user's key
// would: a key sent as a virtual key is typed by TranslateMessage, so it
// must type what the display typed, once; anything else comes as that
// character alone. Every printable character, the keypad and the control
// keys, with Shift held and without (a display may type either way).
TEST(KeymapTest, EveryKeyTypesWhatTheDisplayTypedOnce) {
  testkit::Desktop desk(400, 300);
  WNDCLASSA wc{};
  wc.lpfnWndProc = TypingProc;
  wc.lpszClassName = "KeymapTyping";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "KeymapTyping", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0,
                          nullptr);
  ASSERT_NE(w, 0u);
  SetFocus(w);
  desk.WaitIdle();

  struct Key {
    unsigned long keysym;
    char text;
  };
  std::vector<Key> keys;
  for (int c = 0x20; c <= 0x7E; ++c) keys.push_back({static_cast<unsigned long>(c), char(c)});
  for (int d = 0; d <= 9; ++d)
    keys.push_back({XK_KP_0 + static_cast<unsigned long>(d), char('0' + d)});
  keys.insert(keys.end(), {{XK_KP_Multiply, '*'},
                           {XK_KP_Add, '+'},
                           {XK_KP_Subtract, '-'},
                           {XK_KP_Decimal, '.'},
                           {XK_KP_Divide, '/'},
                           {XK_KP_Space, ' '},
                           {XK_Return, '\r'},
                           {XK_KP_Enter, '\r'},
                           {XK_Tab, '\t'},
                           {XK_BackSpace, '\b'},
                           {XK_Escape, '\x1b'}});
  for (const Key& key : keys) {
    for (const bool shift : {false, true}) {
      g_typed.clear();
      const KeyInput k = TranslateKeyPress(key.keysym, &key.text, 1, shift, false);
      if (k.vk != 0) {
        if (shift) desk.KeyDown(VK_SHIFT);
        desk.KeyDown(k.vk);
        desk.KeyUp(k.vk);
        if (shift) desk.KeyUp(VK_SHIFT);
      } else if (k.ch != 0) {
        user::InjectChar(k.ch);
        desk.WaitIdle();
      }
      EXPECT_EQ(g_typed, std::string(1, key.text))
          << "keysym 0x" << std::hex << key.keysym << (shift ? " with Shift" : "");
    }
  }
  DestroyWindow(w);
  desk.WaitIdle();
}

}  // namespace
}  // namespace w32::present

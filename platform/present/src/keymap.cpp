#include "keymap.h"

#include <X11/keysym.h>

#include <cstring>

#include "w32/input.h"
#include "w32/presenter.h"

namespace w32::present {

int VirtualKeyFromKeysym(unsigned long ks) {
  // A printable ASCII symbol is its character: the key the window system's
  // layout types it with.
  if (ks >= XK_space && ks <= XK_asciitilde) {
    int vk = 0;
    bool shift = false;
    return user::KeyTypingCharacter(static_cast<unsigned char>(ks), &vk, &shift) ? vk : 0;
  }
  if (ks >= XK_F1 && ks <= XK_F24) return static_cast<int>(VK_F1 + (ks - XK_F1));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (ks - XK_KP_0));
  switch (ks) {
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_KP_Begin:
      return VK_CLEAR;
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Caps_Lock:
      return VK_CAPITAL;
    case XK_Pause:
      return VK_PAUSE;
    case XK_Print:
      return VK_SNAPSHOT;
    case XK_KP_Multiply:
      return VK_MULTIPLY;
    case XK_KP_Add:
      return VK_ADD;
    case XK_KP_Subtract:
      return VK_SUBTRACT;
    case XK_KP_Decimal:
      return VK_DECIMAL;
    case XK_KP_Divide:
      return VK_DIVIDE;
    default:
      return 0;
  }
}

KeyInput TranslateKeyPress(unsigned long keysym, const char* text, int textLength, bool shift,
                           bool controlOrAlt) {
  KeyInput out;
  const int vk = VirtualKeyFromKeysym(keysym);
  // Latin-1 text is Windows-1252 outside 0x80-0x9F, which Latin-1 uses for
  // control characters only.
  unsigned char typed = 0;
  if (textLength == 1) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80 || c >= 0xA0) typed = c;
  }
  if (vk != 0 && (controlOrAlt || typed == 0 || typed < 0x20 || typed == 0x7F ||
                  typed == user::CharacterOfKey(vk, shift, false))) {
    out.vk = vk;
    return out;
  }
  if (typed >= 0x20 && typed != 0x7F) {
    out.ch = typed;
  } else if (keysym == XK_EuroSign) {
    out.ch = 0x80;  // not Latin-1, but Windows-1252 has it
  }
  return out;
}

}  // namespace w32::present

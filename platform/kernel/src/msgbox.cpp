// Message boxes through a replaceable handler.

#include "w32/msgbox.h"

#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>

#include "afx/cstring.h"

namespace w32 {

namespace {

struct MessageBoxState {
  std::mutex lock;
  MessageBoxHandler handler;   // empty: the default handler
  MessageBoxHandler fallback;  // empty: the standard error
  std::string appName;
};

MessageBoxState& TheState() {
  static MessageBoxState* s = new MessageBoxState;
  return *s;
}

// Until the window system shows real boxes: the text goes to the standard
// error and the default button answers.
int DefaultHandler(HWND, const std::string& text, const std::string& caption, UINT type) {
  std::string line = Cp1252ToUtf8(caption) + ": " + Cp1252ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
  return DefaultMessageBoxAnswer(type);
}

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},                  // MB_OK
      {IDOK, IDCANCEL, 0},           // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
      {IDYES, IDNO, 0},              // MB_YESNO
      {IDRETRY, IDCANCEL, 0},        // MB_RETRYCANCEL
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind >= std::size(kButtons)) kind = 0;
  UINT index = (type & MB_DEFMASK) >> 8;
  if (index > 2 || kButtons[kind][index] == 0) index = 0;
  return kButtons[kind][index];
}

void SetDefaultMessageBoxHandler(MessageBoxHandler h) {
  MessageBoxState& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  s.fallback = std::move(h);
}

int ShowDefaultMessageBox(HWND owner, const std::string& text, const std::string& caption,
                          UINT type) {
  MessageBoxHandler fallback;
  {
    MessageBoxState& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    fallback = s.fallback;
  }
  return fallback ? fallback(owner, text, caption, type)
                  : DefaultHandler(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h) {
  MessageBoxState& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  std::swap(s.handler, h);
  return h;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  MessageBoxHandler handler;
  {
    MessageBoxState& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    handler = s.handler;
  }
  const std::string t = text != nullptr ? text : "";
  // A box without a caption is captioned "Error".
  const std::string c = caption != nullptr ? caption : "Error";
  return handler ? handler(owner, t, c, type) : ShowDefaultMessageBox(owner, t, c, type);
}

void SetMessageBoxAppName(const std::string& name) {
  MessageBoxState& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  s.appName = name;
}

std::string GetMessageBoxAppName() {
  MessageBoxState& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  return s.appName;
}

}  // namespace w32

int AfxMessageBox(w32::LPCSTR text, w32::UINT type, w32::UINT) {
  return w32::MessageBox(0, text, w32::GetMessageBoxAppName().c_str(), type);
}

int AfxMessageBox(w32::UINT stringId, w32::UINT type, w32::UINT helpId) {
  std::string text;
  if (!w32::FindStringResource(stringId, &text)) {
    // Better a box that names the missing string than an empty one.
    text = "(missing string " + std::to_string(stringId) + ")";
  }
  return AfxMessageBox(text.c_str(), type, helpId);
}

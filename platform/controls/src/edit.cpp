// Edit controls.

#include <algorithm>
#include <cctype>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

constexpr int kMargin = 2;
constexpr size_t kDefaultLimit = 32767;
constexpr size_t kMaxLimit = 0x7FFFFFFE;

class Edit : public Control {
 public:
  Edit(HWND hwnd, const CREATESTRUCT* cs) : Control(hwnd) {
    if (cs != nullptr && (cs->style & ES_PASSWORD)) passwordChar_ = '*';
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs->lpszName != nullptr) text_ = cs->lpszName;
        return 0;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_ENABLE:
        Invalidate();
        return 0;
      case WM_SETTEXT: {
        SaveUndo();
        text_ = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        caret_ = anchor_ = 0;
        scrollX_ = 0;
        firstLine_ = 0;
        modified_ = false;
        Invalidate();
        if (!Multi()) Changed();
        return TRUE;
      }
      case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        size_t n = std::min(text_.size(), static_cast<size_t>(wParam) - 1);
        auto* buf = reinterpret_cast<char*>(lParam);
        std::copy_n(text_.data(), n, buf);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi() && (Style() & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
      }
      case WM_SETFOCUS:
        focused_ = true;
        Invalidate();
        NotifyParent(hwnd_, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        Invalidate();
        NotifyParent(hwnd_, EN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
        return OnButtonDown(lParam);
      case WM_LBUTTONDBLCLK:
        if (!Multi() || !InScrollBar(lParam)) SelectWord(HitTest(lParam));
        return 0;
      case WM_MOUSEMOVE:
        if (tracking_ && GetCapture() == hwnd_) {
          if (thumbDrag_) {
            DragThumb(GET_Y_LPARAM(lParam));
          } else {
            caret_ = HitTest(lParam);
            EnsureCaretVisible();
            Invalidate();
          }
        }
        return 0;
      case WM_LBUTTONUP:
        if (tracking_) {
          tracking_ = false;
          thumbDrag_ = false;
          if (GetCapture() == hwnd_) ReleaseCapture();
        }
        return 0;
      case WM_CAPTURECHANGED:
        tracking_ = false;
        thumbDrag_ = false;
        return 0;
      case WM_MOUSEWHEEL:
        // A single-line edit has nothing to scroll: the wheel is its
        // parent's (the combo box it belongs to steps its choice).
        if (!Multi()) return DefWindowProc(hwnd_, msg, wParam, lParam);
        ScrollLines(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case WM_CHAR:
        OnChar(static_cast<unsigned char>(wParam));
        return 0;
      case EM_GETSEL: {
        auto [lo, hi] = Selection();
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<size_t>(lo, 0xFFFF)),
                                             static_cast<WORD>(std::min<size_t>(hi, 0xFFFF))));
      }
      case EM_SETSEL: {
        long start = static_cast<long>(static_cast<int>(wParam));
        long end = static_cast<long>(static_cast<int>(lParam));
        long len = static_cast<long>(text_.size());
        if (start < 0) {  // remove the selection, keep the caret
          anchor_ = caret_;
        } else {
          if (end < 0 || end > len) end = len;
          if (start > len) start = len;
          anchor_ = static_cast<size_t>(start);
          caret_ = static_cast<size_t>(end);
        }
        EnsureCaretVisible();
        Invalidate();
        return 0;
      }
      case EM_REPLACESEL:
        Replace(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        return 0;
      case EM_LIMITTEXT:
        limit_ = wParam == 0 ? kMaxLimit : static_cast<size_t>(wParam);
        return 0;
      case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
      case EM_SETREADONLY: {
        LONG_PTR style = GetWindowLongPtr(hwnd_, GWL_STYLE);
        if (wParam)
          style |= ES_READONLY;
        else
          style &= ~static_cast<LONG_PTR>(ES_READONLY);
        SetWindowLongPtr(hwnd_, GWL_STYLE, style);
        Invalidate();
        return TRUE;
      }
      case EM_SETPASSWORDCHAR:
        passwordChar_ = static_cast<char>(wParam);
        Invalidate();
        return 0;
      case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(passwordChar_);
      case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
      case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
      case EM_CANUNDO:
        return hasUndo_ ? TRUE : FALSE;
      case EM_UNDO:
      case WM_UNDO:
        return Undo();
      case EM_EMPTYUNDOBUFFER:
        hasUndo_ = false;
        return 0;
      case EM_GETLINECOUNT:
        return Multi() ? static_cast<LRESULT>(Lines().size()) : 1;
      case EM_GETFIRSTVISIBLELINE:
        return Multi() ? firstLine_ : 0;
      case EM_LINESCROLL:
        if (Multi()) ScrollLines(static_cast<int>(lParam));
        return TRUE;
      case EM_SCROLL:
        if (!Multi()) return FALSE;
        switch (LOWORD(wParam)) {
          case SB_LINEUP:
            ScrollLines(-1);
            break;
          case SB_LINEDOWN:
            ScrollLines(1);
            break;
          case SB_PAGEUP:
            ScrollLines(-VisibleLines());
            break;
          case SB_PAGEDOWN:
            ScrollLines(VisibleLines());
            break;
          default:
            return FALSE;
        }
        return TRUE;
      case EM_SCROLLCARET:
        EnsureCaretVisible();
        Invalidate();
        return TRUE;
      case EM_LINEINDEX: {
        auto lines = Lines();
        int line = static_cast<int>(wParam);
        if (line < 0) line = LineOf(caret_, lines);
        if (line >= static_cast<int>(lines.size())) return -1;
        return static_cast<LRESULT>(lines[static_cast<size_t>(line)].start);
      }
      case EM_LINELENGTH: {
        auto lines = Lines();
        size_t pos = static_cast<int>(wParam) < 0 ? caret_ : static_cast<size_t>(wParam);
        int line = LineOf(pos, lines);
        return static_cast<LRESULT>(lines[static_cast<size_t>(line)].length);
      }
      case EM_LINEFROMCHAR: {
        auto lines = Lines();
        size_t pos = static_cast<int>(wParam) < 0 ? caret_ : static_cast<size_t>(wParam);
        return LineOf(pos, lines);
      }
      case EM_GETLINE: {
        auto lines = Lines();
        if (wParam >= lines.size() || lParam == 0) return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        size_t cap = *reinterpret_cast<WORD*>(buf);
        size_t n = std::min(cap, lines[wParam].length);
        std::copy_n(text_.data() + lines[wParam].start, n, buf);
        return static_cast<LRESULT>(n);
      }
      case EM_GETRECT:
        if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = TextRect();
        return 0;
      case WM_CUT:
        Copy();
        if (!ReadOnly()) Replace("", true);
        return 0;
      case WM_COPY:
        Copy();
        return 0;
      case WM_PASTE:
        if (!ReadOnly()) Replace(GetClipboardText(), true);
        return 0;
      case WM_CLEAR:
        if (!ReadOnly()) Replace("", true);
        return 0;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  struct Line {
    size_t start = 0;
    size_t length = 0;
  };

  bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  bool HasScrollBar() const { return Multi() && (Style() & WS_VSCROLL); }
  std::pair<size_t, size_t> Selection() const {
    return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
  }
  std::string Shown() const {
    if (passwordChar_ != 0 && !Multi()) return std::string(text_.size(), passwordChar_);
    return text_;
  }
  void Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }

  RECT TextRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    InflateRect(&rc, -kMargin, Multi() ? -1 : 0);
    if (HasScrollBar())
      rc.right = std::max(rc.left, rc.right + kMargin - GetSystemMetrics(SM_CXVSCROLL));
    return rc;
  }
  RECT ScrollRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    rc.left = std::max(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL));
    return rc;
  }

  // A context with the control's font, for measuring.
  struct Measure {
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
    Measure(HWND h, HFONT f) : hwnd(h), dc(CreateCompatibleDC(0)), old(SelectObject(dc, f)) {}
    ~Measure() {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  };

  int LineHeight() const {
    Measure m(hwnd_, Font());
    return std::max(1, FontHeight(m.dc));
  }

  // ---- single line ----
  int PrefixWidth(HDC dc, const std::string& shown, size_t n) const {
    return TextWidth(dc, std::string_view(shown).substr(0, n));
  }

  int AlignOffset(HDC dc, const std::string& shown) const {
    RECT tr = TextRect();
    int width = tr.right - tr.left;
    int w = TextWidth(dc, shown);
    if (w >= width) return 0;
    DWORD align = Style() & 3;
    if (align == ES_CENTER) return (width - w) / 2;
    if (align == ES_RIGHT) return width - w;
    return 0;
  }

  // ---- multi line: lines broken at line ends and, without horizontal
  // scrolling, wrapped at word boundaries to the text width ----
  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    if (!Multi()) {
      lines.push_back({0, text_.size()});
      return lines;
    }
    RECT tr = TextRect();
    int width = std::max(1, static_cast<int>(tr.right - tr.left));
    bool wrap = !(Style() & ES_AUTOHSCROLL);
    Measure m(hwnd_, Font());
    size_t pos = 0;
    for (;;) {
      size_t eol = text_.find('\n', pos);
      size_t end = eol == std::string::npos ? text_.size() : eol;
      size_t contentEnd = (end > pos && text_[end - 1] == '\r') ? end - 1 : end;
      size_t s = pos;
      while (wrap && contentEnd > s &&
             TextWidth(m.dc, std::string_view(text_).substr(s, contentEnd - s)) > width) {
        // Longest prefix that fits, broken after a space when there is one.
        size_t lo = s + 1, hi = contentEnd;
        while (lo < hi) {
          size_t mid = (lo + hi + 1) / 2;
          if (TextWidth(m.dc, std::string_view(text_).substr(s, mid - s)) <= width)
            lo = mid;
          else
            hi = mid - 1;
        }
        size_t brk = lo;
        size_t space = text_.rfind(' ', lo - 1);
        if (space != std::string::npos && space >= s && space + 1 > s && space + 1 < contentEnd &&
            space + 1 > s + 0 && space + 1 <= lo)
          brk = space + 1;
        lines.push_back({s, brk - s});
        s = brk;
      }
      lines.push_back({s, contentEnd - s});
      if (eol == std::string::npos) break;
      pos = eol + 1;
    }
    return lines;
  }

  static int LineOf(size_t pos, const std::vector<Line>& lines) {
    int result = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].start <= pos) result = static_cast<int>(i);
    }
    return result;
  }

  int VisibleLines() const {
    RECT tr = TextRect();
    return std::max(1, static_cast<int>((tr.bottom - tr.top) / LineHeight()));
  }

  int MaxFirstLine() const {
    return std::max(0, static_cast<int>(Lines().size()) - VisibleLines());
  }

  void ScrollLines(int delta) {
    int before = firstLine_;
    firstLine_ = Clamp(firstLine_ + delta, 0, MaxFirstLine());
    if (firstLine_ != before) {
      Invalidate();
      NotifyParent(hwnd_, EN_VSCROLL);
    }
  }

  // ---- hit testing ----
  size_t HitTest(LPARAM lParam) const {
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    RECT tr = TextRect();
    Measure m(hwnd_, Font());
    std::string shown = Shown();
    Line line{0, text_.size()};
    if (Multi()) {
      auto lines = Lines();
      int index = firstLine_ + (y - tr.top) / std::max(1, FontHeight(m.dc));
      index = Clamp(index, 0, static_cast<int>(lines.size()) - 1);
      line = lines[static_cast<size_t>(index)];
    }
    int origin = tr.left - (Multi() ? 0 : scrollX_) + (Multi() ? 0 : AlignOffset(m.dc, shown));
    size_t best = line.start;
    int bestDist = 1 << 30;
    for (size_t i = 0; i <= line.length; ++i) {
      int px = origin + TextWidth(m.dc, std::string_view(shown).substr(line.start, i));
      int d = std::abs(px - x);
      if (d < bestDist) {
        bestDist = d;
        best = line.start + i;
      }
    }
    return best;
  }

  bool InScrollBar(LPARAM lParam) const {
    if (!HasScrollBar()) return false;
    RECT sr = ScrollRect();
    POINT pt;
    pt.x = GET_X_LPARAM(lParam);
    pt.y = GET_Y_LPARAM(lParam);
    return PtInRect(&sr, pt) != FALSE;
  }

  ScrollParts Parts() const {
    return ComputeScrollParts(ScrollRect(), true, 0, static_cast<int>(Lines().size()) - 1,
                              static_cast<UINT>(VisibleLines()), firstLine_);
  }

  LRESULT OnButtonDown(LPARAM lParam) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    if (InScrollBar(lParam)) {
      POINT pt;
      pt.x = GET_X_LPARAM(lParam);
      pt.y = GET_Y_LPARAM(lParam);
      ScrollParts parts = Parts();
      switch (HitScrollParts(parts, pt)) {
        case ScrollHit::LineUp:
          ScrollLines(-1);
          break;
        case ScrollHit::LineDown:
          ScrollLines(1);
          break;
        case ScrollHit::PageUp:
          ScrollLines(-VisibleLines());
          break;
        case ScrollHit::PageDown:
          ScrollLines(VisibleLines());
          break;
        case ScrollHit::Thumb:
          thumbDrag_ = true;
          tracking_ = true;
          dragGrab_ = pt.y - parts.thumb.top;
          SetCapture(hwnd_);
          break;
        default:
          break;
      }
      return 0;
    }
    size_t pos = HitTest(lParam);
    caret_ = pos;
    if (!KeyDown(VK_SHIFT)) anchor_ = pos;
    tracking_ = true;
    SetCapture(hwnd_);
    EnsureCaretVisible();
    Invalidate();
    return 0;
  }

  void DragThumb(int y) {
    ScrollParts parts = Parts();
    int offset = y - dragGrab_ - parts.track.top;
    int line = ScrollPosFromOffset(parts, true, 0, static_cast<int>(Lines().size()) - 1,
                                   static_cast<UINT>(VisibleLines()), offset);
    ScrollLines(line - firstLine_);
  }

  void SelectWord(size_t pos) {
    auto isWord = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    size_t a = pos, b = pos;
    while (a > 0 && isWord(text_[a - 1])) --a;
    while (b < text_.size() && isWord(text_[b])) ++b;
    anchor_ = a;
    caret_ = b;
    Invalidate();
  }

  // ---- keys ----
  void OnKey(int vk) {
    bool shift = KeyDown(VK_SHIFT);
    bool ctrl = KeyDown(VK_CONTROL);
    size_t len = text_.size();
    auto move = [&](size_t to) {
      caret_ = std::min(to, len);
      if (!shift) anchor_ = caret_;
      EnsureCaretVisible();
      Invalidate();
    };
    auto lines = Lines();
    int line = LineOf(caret_, lines);
    switch (vk) {
      case VK_LEFT:
        if (!shift && caret_ != anchor_)
          move(Selection().first);
        else if (ctrl)
          move(WordLeft());
        else
          move(caret_ > 0 ? caret_ - 1 : 0);
        break;
      case VK_RIGHT:
        if (!shift && caret_ != anchor_)
          move(Selection().second);
        else if (ctrl)
          move(WordRight());
        else
          move(caret_ + 1);
        break;
      case VK_HOME:
        move(Multi() && !ctrl ? lines[static_cast<size_t>(line)].start : 0);
        break;
      case VK_END:
        move(Multi() && !ctrl
                 ? lines[static_cast<size_t>(line)].start + lines[static_cast<size_t>(line)].length
                 : len);
        break;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: {
        if (!Multi()) break;
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : VisibleLines();
        int target = line + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
        target = Clamp(target, 0, static_cast<int>(lines.size()) - 1);
        size_t col = caret_ - lines[static_cast<size_t>(line)].start;
        const Line& t = lines[static_cast<size_t>(target)];
        move(t.start + std::min(col, t.length));
        break;
      }
      case VK_DELETE:
        if (ReadOnly()) break;
        if (shift) {
          Copy();
          Replace("", true);
        } else {
          if (caret_ == anchor_ && caret_ < len) caret_ = NextPos(caret_);
          Replace("", true);
        }
        break;
      case VK_INSERT:
        if (ctrl)
          Copy();
        else if (shift && !ReadOnly())
          Replace(GetClipboardText(), true);
        break;
      case 'A':
        if (ctrl) {
          anchor_ = 0;
          caret_ = len;
          Invalidate();
        }
        break;
      case 'C':
        if (ctrl) Copy();
        break;
      case 'X':
        if (ctrl) {
          Copy();
          if (!ReadOnly()) Replace("", true);
        }
        break;
      case 'V':
        if (ctrl && !ReadOnly()) Replace(GetClipboardText(), true);
        break;
      case 'Z':
        if (ctrl) Undo();
        break;
      default:
        break;
    }
  }

  size_t NextPos(size_t p) const {
    if (p + 1 < text_.size() && text_[p] == '\r' && text_[p + 1] == '\n') return p + 2;
    return p + 1;
  }

  size_t WordLeft() const {
    size_t p = caret_;
    while (p > 0 && text_[p - 1] == ' ') --p;
    while (p > 0 && text_[p - 1] != ' ') --p;
    return p;
  }
  size_t WordRight() const {
    size_t p = caret_;
    while (p < text_.size() && text_[p] != ' ') ++p;
    while (p < text_.size() && text_[p] == ' ') ++p;
    return p;
  }

  void OnChar(unsigned char c) {
    if (c == 0x08) {  // Backspace
      if (ReadOnly()) return;
      if (caret_ == anchor_ && caret_ > 0) {
        anchor_ = caret_ - 1;
        if (anchor_ > 0 && text_[anchor_] == '\n' && text_[anchor_ - 1] == '\r') --anchor_;
      }
      Replace("", true);
      return;
    }
    if (c == '\r') {
      if (Multi() && (Style() & ES_WANTRETURN) && !ReadOnly()) Replace("\r\n", true);
      return;
    }
    if (c < 0x20 || c == 0x7F) return;  // control characters: handled as keys
    if (ReadOnly()) return;
    if ((Style() & ES_NUMBER) && !std::isdigit(c)) {
      MessageBeep(0);
      return;
    }
    Replace(std::string(1, static_cast<char>(c)), true);
  }

  // ---- changes ----
  void Copy() {
    auto [lo, hi] = Selection();
    if (lo == hi || passwordChar_ != 0) return;  // a password never leaves the field
    SetClipboardText(text_.substr(lo, hi - lo));
  }

  void SaveUndo() {
    undoText_ = text_;
    undoCaret_ = caret_;
    hasUndo_ = true;
  }

  LRESULT Undo() {
    if (!hasUndo_) return FALSE;
    std::swap(text_, undoText_);
    std::swap(caret_, undoCaret_);
    caret_ = std::min(caret_, text_.size());
    anchor_ = caret_;
    EnsureCaretVisible();
    Invalidate();
    Changed();
    return TRUE;
  }

  // Replaces the selection with `insert` (filtered and cut to the limit) and
  // tells the parent. `user`: typed, pasted or cut by the operator.
  void Replace(std::string insert, bool user) {
    if (Style() & ES_UPPERCASE)
      for (char& ch : insert) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (Style() & ES_LOWERCASE)
      for (char& ch : insert) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!Multi()) {  // a single line holds no line ends
      size_t nl = insert.find_first_of("\r\n");
      if (nl != std::string::npos) insert.resize(nl);
    }
    auto [lo, hi] = Selection();
    size_t remaining = text_.size() - (hi - lo);
    bool cut = false;
    if (remaining + insert.size() > limit_) {
      insert.resize(limit_ > remaining ? limit_ - remaining : 0);
      cut = true;
    }
    // Without horizontal scrolling a single line takes only what fits.
    if (!Multi() && !(Style() & ES_AUTOHSCROLL) && !insert.empty()) {
      Measure m(hwnd_, Font());
      RECT tr = TextRect();
      int width = tr.right - tr.left;
      while (!insert.empty()) {
        std::string candidate = text_.substr(0, lo) + insert + text_.substr(hi);
        if (passwordChar_ != 0) candidate.assign(candidate.size(), passwordChar_);
        if (TextWidth(m.dc, candidate) <= width) break;
        insert.pop_back();
        cut = true;
      }
    }
    if (cut && user) NotifyParent(hwnd_, EN_MAXTEXT);
    if (lo == hi && insert.empty()) return;
    SaveUndo();
    text_.replace(lo, hi - lo, insert);
    caret_ = anchor_ = lo + insert.size();
    modified_ = true;
    EnsureCaretVisible();
    Invalidate();
    Changed();
  }

  void Changed() {
    NotifyParent(hwnd_, EN_UPDATE);
    if (IsWindow(hwnd_)) NotifyParent(hwnd_, EN_CHANGE);
  }

  void EnsureCaretVisible() {
    Measure m(hwnd_, Font());
    RECT tr = TextRect();
    int width = tr.right - tr.left;
    if (!Multi()) {
      std::string shown = Shown();
      int x = PrefixWidth(m.dc, shown, caret_);
      int total = TextWidth(m.dc, shown);
      int before = scrollX_;
      if (x - scrollX_ > width - 1)
        scrollX_ = x - width + std::min(width / 4, std::max(0, total - x)) + 1;
      if (x < scrollX_) scrollX_ = std::max(0, x - width / 4);
      if (total - scrollX_ < width) scrollX_ = std::max(0, total - width + 1);
      if (scrollX_ != before) NotifyParent(hwnd_, EN_HSCROLL);
      return;
    }
    auto lines = Lines();
    int line = LineOf(caret_, lines);
    int visible = VisibleLines();
    if (line < firstLine_)
      ScrollLines(line - firstLine_);
    else if (line >= firstLine_ + visible)
      ScrollLines(line - visible + 1 - firstLine_);
  }

  // ---- painting ----
  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    bool grey = ReadOnly() || !enabled;
    SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH bg = ParentBrush(hwnd_, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                            grey ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &rc, bg);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    RECT tr = TextRect();
    std::string shown = Shown();
    int lh = std::max(1, FontHeight(dc));
    // Plain copies: lambdas cannot capture structured bindings in every compiler.
    const auto selection = Selection();
    const size_t lo = selection.first, hi = selection.second;
    bool showSel = focused_ || (Style() & ES_NOHIDESEL);
    COLORREF textColor = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    auto drawRun = [&](int x, int y, size_t start, size_t length) {
      // Normal text, then the selected part over a highlight.
      std::string_view all(shown);
      SetTextColor(dc, textColor);
      TextOutA(dc, x, y, all.data() + start, static_cast<int>(length));
      size_t s = std::max(lo, start), e = std::min(hi, start + length);
      if (showSel && s < e) {
        int x0 = x + TextWidth(dc, all.substr(start, s - start));
        int x1 = x + TextWidth(dc, all.substr(start, e - start));
        RECT sel = Rect(x0, y, x1, y + lh);
        FillSys(dc, sel, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(dc, x0, y, all.data() + s, static_cast<int>(e - s));
      }
    };
    IntersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
    if (!Multi()) {
      int x = tr.left - scrollX_ + AlignOffset(dc, shown);
      int y = tr.top + std::max(0, static_cast<int>((tr.bottom - tr.top - lh) / 2));
      drawRun(x, y, 0, shown.size());
      if (focused_ && lo == hi) {
        int cx = x + PrefixWidth(dc, shown, caret_);
        RECT caret = Rect(cx, y, cx + 1, y + lh);
        FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
    } else {
      auto lines = Lines();
      int y = tr.top;
      for (size_t i = static_cast<size_t>(firstLine_); i < lines.size() && y < tr.bottom; ++i) {
        drawRun(tr.left, y, lines[i].start, lines[i].length);
        if (focused_ && lo == hi && static_cast<int>(i) == LineOf(caret_, lines) && !ReadOnly()) {
          int cx = tr.left + TextWidth(dc, std::string_view(shown).substr(lines[i].start,
                                                                          caret_ - lines[i].start));
          RECT caret = Rect(cx, y, cx + 1, y + lh);
          FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        y += lh;
      }
    }
    SelectClipRgn(dc, 0);
    SelectObject(dc, oldFont);
    if (HasScrollBar()) {
      RECT sr = ScrollRect();
      PaintScrollBar(dc, sr, true, Parts(), enabled && MaxFirstLine() > 0, ScrollHit::None);
    }
  }

  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t limit_ = kDefaultLimit;
  char passwordChar_ = 0;
  int scrollX_ = 0;
  int firstLine_ = 0;
  bool focused_ = false;
  bool modified_ = false;
  bool tracking_ = false;
  bool thumbDrag_ = false;
  int dragGrab_ = 0;
  bool hasUndo_ = false;
  std::string undoText_;
  size_t undoCaret_ = 0;
};

}  // namespace

void RegisterEdit() {
  RegisterControlClass(WC_EDIT, &ControlProc<Edit>, CS_DBLCLKS, LoadCursor(0, IDC_IBEAM));
}

}  // namespace w32::controls

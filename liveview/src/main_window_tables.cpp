// The main window's skin tables. The layout rows are written out by family
// and mode; the model-button blocks are built once from the per-type flag
// lists, the captions' ids, the button geometry of the expanded strip and
// the bitmap names, so that every type shares one skin geometry.
#include "liveview/main_window_tables.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "liveview/device_type_names.h"

namespace {

struct RowValues {
  int w, h, ew, eh;  // collapsed and expanded window sizes
  int pic[4], status[4], power[4], expand[4], collapse[4], title[5], text[2], icon[4];
};

LayoutRow MakeRow(const RowValues& v) {
  LayoutRow r;
  auto put = [&r](int at, std::initializer_list<int> values) {
    for (int x : values) r.w[at++] = static_cast<std::uint16_t>(x);
  };
  put(0, {0, 0, v.w, v.h});
  put(4, {0, 0, v.ew, v.eh});
  put(8, {0, 0, v.w, v.h});
  put(12, {v.pic[0], v.pic[1], v.pic[2], v.pic[3]});
  put(16, {v.status[0], v.status[1], v.status[2], v.status[3]});
  put(20, {v.power[0], v.power[1], v.power[2], v.power[3]});
  put(24, {v.expand[0], v.expand[1], v.expand[2], v.expand[3]});
  put(28, {v.collapse[0], v.collapse[1], v.collapse[2], v.collapse[3]});
  put(32, {v.title[0], v.title[1], v.title[2], v.title[3], v.title[4]});
  put(69, {v.text[0], v.text[1]});
  put(75, {v.icon[0], v.icon[1], v.icon[2], v.icon[3]});
  return r;
}

// The four rows of the first family; the others differ in the picture
// rectangle and (830T) the status bar.
const RowValues kRow0{722,
                      608,
                      722,
                      680,
                      {42, 96, 682, 552},
                      {6, 63, 714, 83},
                      {26, 26, 584, 34},
                      {345, 571, 32, 32},
                      {345, 643, 32, 32},
                      {663, 8, 13, 13, 4},
                      {542, 7},
                      {685, 65, 698, 81}};
const RowValues kRow1{370,
                      366,
                      370,
                      461,
                      {24, 90, 344, 318},
                      {6, 63, 362, 83},
                      {26, 26, 232, 35},
                      {166, 329, 32, 32},
                      {166, 424, 32, 32},
                      {311, 8, 13, 13, 4},
                      {190, 7},
                      {333, 65, 346, 81}};
void Set4(int* to, std::initializer_list<int> values) {
  std::copy(values.begin(), values.end(), to);
}

RowValues Row2() {
  RowValues v = kRow0;
  v.h = 705, v.eh = 776;
  Set4(v.pic, {42, 96, 682, 648});
  Set4(v.expand, {345, 668, 32, 32});
  Set4(v.collapse, {345, 740, 32, 32});
  return v;
}
RowValues Row3() {
  RowValues v = kRow1;
  v.h = 414, v.eh = 509;
  Set4(v.pic, {24, 90, 344, 366});
  Set4(v.expand, {166, 377, 32, 32});
  Set4(v.collapse, {166, 472, 32, 32});
  return v;
}
RowValues With(RowValues v, std::initializer_list<int> pic,
               std::initializer_list<int> status = {}) {
  std::copy(pic.begin(), pic.end(), v.pic);
  if (status.size() == 4) std::copy(status.begin(), status.end(), v.status);
  return v;
}

std::array<LayoutRow, kLayoutRowCount> BuildLayoutTable() {
  const RowValues r0 = kRow0, r1 = kRow1, r2 = Row2(), r3 = Row3();
  const RowValues r4 = With(r1, {96, 148, 272, 260}), r5 = With(r3, {96, 132, 272, 276});
  const RowValues rows[kLayoutRowCount] = {r0,
                                           r1,
                                           r2,
                                           r3,
                                           r4,
                                           r5,
                                           With(r0, {8, 86, 712, 566}),
                                           With(r1, {8, 84, 360, 324}),
                                           With(r2, {10, 86, 714, 660}),
                                           With(r3, {8, 86, 360, 372}),
                                           r4,
                                           r5,
                                           With(r0, {40, 86, 680, 566}),
                                           With(r1, {24, 84, 344, 324}, {14, 63, 362, 83}),
                                           With(r2, {42, 86, 682, 660}, {38, 63, 682, 83}),
                                           With(r3, {24, 86, 344, 372}, {22, 63, 346, 83}),
                                           With(r1, {104, 148, 264, 260}),
                                           With(r3, {104, 132, 264, 276})};
  std::array<LayoutRow, kLayoutRowCount> t;
  for (int i = 0; i < kLayoutRowCount; ++i) t[i] = MakeRow(rows[i]);
  return t;
}

// ---- model buttons ----

const std::uint16_t kEntryIds[kModelButtonCount] = {
    8250, 8251, 8252, 8253, 8254, 8255, 8256, 8257, 8258, 8259, 8260, 8261, 8262, 8263,
    8264, 8265, 8322, 8321, 8271, 8272, 8273, 8280, 8281, 8282, 8283, 8319, 8285, 8286,
    8287, 8288, 8291, 8292, 8289, 8290, 8313, 8314, 8323, 8324, 8325, 8326, 8327, 8328,
    8220, 8222, 8223, 8224, 8225, 8226, 8227, 8228, 8229, 8230, 8231, 8232, 8240, 8241,
    8242, 8243, 8244, 8310, 8312, 8331, 8350, 8351, 8353, 8354, 8355, 8356};

static_assert(kDeviceTypeCount == DEVICE_TYPE_COUNT);
const std::uint32_t kTypeFlags[kDeviceTypeCount] = {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,
                                                    0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct Span {
  int first, last;
};
struct Other {
  Span span;
  std::uint16_t flags;
};
struct TypeFlags {
  std::initializer_list<Span> present, reload;
  std::initializer_list<Other> other;
};
// Per type: entries enabled and present (0x3), also always reloaded (0x7), others.
const TypeFlags kFlagLists[kDeviceTypeCount] = {
    /*0*/ {{}, {}, {}},
    /*1*/ {{}, {{45, 58}}, {{{59, 59}, 0x10b}}},
    /*2*/ {{{0, 3}, {34, 35}}, {{42, 42}, {44, 58}}, {{{59, 59}, 0x10b}}},
    /*3*/ {{{0, 3}, {22, 22}, {34, 35}}, {{44, 58}}, {{{59, 59}, 0x10b}}},
    /*4*/ {{{0, 3}, {18, 18}, {21, 21}}, {{42, 42}, {44, 58}}, {{{59, 59}, 0x10b}}},
    /*5*/ {{{0, 8}, {18, 19}, {21, 21}}, {{42, 44}, {46, 58}}, {{{59, 59}, 0x10b}}},
    /*6*/ {{{0, 15}, {18, 21}}, {{42, 44}, {46, 58}}, {{{59, 59}, 0x10b}}},
    /*7*/ {{{0, 3}, {24, 24}, {28, 28}}, {{44, 58}}, {{{59, 59}, 0x10b}}},
    /*8*/ {{{0, 15}, {24, 24}, {30, 33}, {46, 46}, {62, 63}}, {{54, 58}}, {{{59, 59}, 0x10b}}},
    /*9*/
    {{{0, 3}, {34, 35}}, {{39, 39}, {41, 42}, {44, 45}, {47, 47}, {49, 58}}, {{{59, 59}, 0x10b}}},
    /*10*/ {{{0, 3}, {34, 35}}, {{42, 42}, {44, 58}}, {{{59, 59}, 0x10b}}},
    /*11*/ {{{0, 15}, {24, 24}, {30, 33}, {62, 63}}, {{46, 46}, {54, 58}}, {{{59, 60}, 0x10b}}},
    /*12*/ {{{0, 3}, {21, 22}, {28, 28}}, {{44, 58}}, {{{59, 59}, 0x10b}}},
    /*13*/ {{{0, 8}, {18, 19}, {21, 21}}, {{42, 44}, {46, 58}}, {{{59, 59}, 0x10b}}},
    /*14*/ {{{0, 15}, {18, 20}, {34, 35}}, {{25, 25}, {45, 60}, {64, 66}}, {}},
    /*15*/
    {{{0, 3}, {34, 35}},
     {{39, 39}, {41, 42}, {45, 45}, {47, 47}, {49, 58}},
     {{{44, 44}, 0x47}, {{59, 59}, 0x10b}, {{60, 60}, 0x103}, {{61, 61}, 0x23}}},
    /*16*/
    {{{0, 3}, {34, 35}},
     {{39, 39}, {41, 42}, {45, 45}, {47, 47}, {49, 58}},
     {{{44, 44}, 0x47}, {{59, 59}, 0x10b}, {{60, 60}, 0x103}}},
    /*17*/
    {{{0, 15}, {24, 24}, {30, 33}, {62, 63}}, {{46, 46}, {54, 58}, {64, 64}}, {{{59, 60}, 0x10b}}},
    /*18*/
    {{{0, 15}, {30, 33}, {62, 63}},
     {{46, 46}, {54, 58}},
     {{{24, 24}, 0x203}, {{59, 60}, 0x10b}, {{67, 67}, 0x8b}}},
    /*19*/ {{{0, 15}, {18, 20}, {34, 35}}, {{25, 25}, {45, 61}, {64, 66}}, {}},
    /*20*/ {{{0, 7}, {18, 20}, {34, 35}}, {{25, 25}, {45, 60}, {64, 66}}, {}},
    /*21*/
    {{{0, 3}, {18, 18}, {34, 35}}, {{25, 25}, {45, 58}, {60, 60}, {64, 66}}, {{{59, 59}, 0x10b}}},
    /*22*/ {{{0, 7}, {18, 20}, {34, 35}}, {{25, 25}, {45, 61}, {64, 66}}, {}},
    /*23*/
    {{{0, 3}, {18, 18}, {34, 35}}, {{25, 25}, {45, 58}, {60, 61}, {64, 66}}, {{{59, 59}, 0x10b}}},
    /*24*/ {{{0, 15}, {18, 21}}, {{42, 44}, {46, 58}}, {{{59, 59}, 0x10b}}},
    /*25*/
    {{{0, 15}, {30, 33}, {62, 63}},
     {{46, 46}, {54, 58}},
     {{{24, 24}, 0x203}, {{59, 59}, 0x10b}, {{67, 67}, 0x8b}}},
};

bool IsPtzType(int type) {
  return type == 8 || type == 11 || type == 17 || type == 18 || type == 25;
}

// Rectangles of the expanded strip in mode N_VGA (left, top, right, bottom).
w32::RECT NtscVgaRect(int n) {
  auto at = [](int x, int y, int w, int h) { return w32::RECT{x, y, x + w, y + h}; };
  // Channel row: 0-15, then 18, 19, 20, 34, 35, 64, 65, 66, then the rarer
  // ones (those no type shows last: they would reach the arrow pad).
  static const int kRowTail[] = {18, 19, 20, 34, 35, 64, 65, 66, 21, 22,
                                 28, 16, 17, 23, 26, 27, 29, 36, 37};
  if (n < 16) return at(8 + 19 * n, 568, 18, 18);
  for (int i = 0; i < static_cast<int>(std::size(kRowTail)); ++i)
    if (kRowTail[i] == n)
      return i < 8 ? at(312 + 20 * i, 568, 19, 18) : at(472 + 20 * (i - 8), 568, 19, 18);
  // Playback row; the zoom and focus keys of the PTZ types share its slots.
  static const int kPlay[] = {47, 49, 50, 51, 52, 53};
  static const int kPtz[] = {30, 31, 32, 33, 62, 63};
  for (int i = 0; i < 6; ++i)
    if (kPlay[i] == n || kPtz[i] == n) return at(45 + 39 * i, 602, 26, 23);
  switch (n) {
    case 40:
      return at(45, 602, 26, 23);  // in the stop key's place; no type shows both
    case 42:
      return at(282, 602, 30, 23);
    case 43:
      return at(322, 602, 30, 23);
    case 44:
      return at(362, 602, 30, 23);
    case 45:
      return {422, 602, 452, 625};
    case 24:
      return {502, 602, 532, 625};  // beside RECORD: the 4CH DQR shows it with SEARCH
    case 48:
    case 41:
    case 67:
      return {462, 602, 492, 625};
    case 54:
      return {580, 600, 601, 623};
    case 55:
      return {610, 577, 631, 595};
    case 56:
      return {610, 600, 631, 623};
    case 57:
      return {610, 627, 631, 645};
    case 58:
      return {639, 600, 657, 623};
    case 46:
    case 39:
    case 38:
      return {578, 578, 592, 592};
    case 59:
      return {649, 578, 663, 592};
    case 60:
      return {578, 629, 592, 643};
    case 25:
      return {649, 629, 663, 643};
    case 61:
      return {657, 659, 692, 673};
    default:
      return {};
  }
}

// Rectangles of the strip in mode N_QVGA. The small window is 370 pixels
// wide, so its keys keep their sizes (many share their pictures with the
// large window) and flow into more rows: the channel row with "4 CUT" and
// "9 CUT", a row of the other view keys, the playback row (the PTZ types'
// lens keys in its slots), a row of SEARCH, RECORD, AUTO and LOCK, and the
// arrow pad at the right; no key covers another, nor the collapse button
// (166, 424, 32 x 32).
w32::RECT NtscQvgaRect(int n) {
  const w32::RECT v = NtscVgaRect(n);
  if (v.right == 0) return v;
  const int w = v.right - v.left, h = v.bottom - v.top;
  auto at = [&](int x, int y) { return w32::RECT{x, y, x + w, y + h}; };
  if (n < 16) return at(6 + 19 * n, 330);
  if (n == 18 || n == 19) return at(n == 18 ? 312 : 332, 330);
  // The keys no type shows come last.
  static const int kViewRow[] = {20, 34, 35, 64, 65, 66, 21, 22, 28,
                                 16, 17, 23, 26, 27, 29, 36, 37};
  for (int i = 0; i < static_cast<int>(std::size(kViewRow)); ++i)
    if (kViewRow[i] == n) return at(6 + 20 * i, 351);
  static const int kPlay[] = {47, 49, 50, 51, 52, 53};
  static const int kPtz[] = {30, 31, 32, 33, 62, 63};
  for (int i = 0; i < 6; ++i)
    if (kPlay[i] == n || kPtz[i] == n) return at(6 + 28 * i, 374);
  switch (n) {
    case 40:
      return at(6, 374);
    case 42:
      return at(176, 374);
    case 43:
      return at(210, 374);
    case 45:
      return at(6, 400);
    case 48:
    case 41:
    case 67:
      return at(40, 400);
    case 24:
      return at(74, 400);
    case 44:
      return at(108, 400);
    default:
      // The arrow pad as in the large window, moved to the right edge.
      return at(v.left - 578 + 250, v.top - 577 + 351);
  }
}

// The strip in mode m: PAL windows are 97 (large) or 48 (small) pixels taller.
w32::RECT ModeRect(int n, int mode) {
  const w32::RECT r = mode == 0 || mode == 2 ? NtscVgaRect(n) : NtscQvgaRect(n);
  if (r.right == 0 || mode < 2) return r;
  const int down = mode == 2 ? 97 : 48;
  return {r.left, r.top + down, r.right, r.bottom + down};
}

std::string NtscVgaName(int n, int type) {
  static const char* const kNames[kModelButtonCount] = {nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        "Second_Col_pip",
                                                        "cut4",
                                                        "cut4",
                                                        "cut9",
                                                        "cut16",
                                                        "Second_Col_pip",
                                                        "Second_Col_pop",
                                                        "Second_Col_71013",
                                                        "Second_Col_auto",
                                                        "Second_Col_esc",
                                                        "Second_Col_vcr",
                                                        "Second_Col_live",
                                                        "cut4",
                                                        "Second_Col_freeze",
                                                        "2Col_zoom_in",
                                                        "2Col_zoom_out",
                                                        "2Col_focus_in",
                                                        "2Col_focus_out",
                                                        "2Col_pluse",
                                                        "2Col_minus",
                                                        "Second_Col_Power_Reset",
                                                        "Second_Col_Reboot",
                                                        "Second_Col_esc",
                                                        "Second_Col_Enter",
                                                        "VGA_stop_recording",
                                                        "VGA_recording",
                                                        "VGA_room",
                                                        "VGA_select",
                                                        "VGA_lock",
                                                        "VGA_search",
                                                        "control_panel_enter",
                                                        "VGA_stop",
                                                        "VGA_recording",
                                                        "VGA_rew",
                                                        "VGA_fast",
                                                        "VGA_pause",
                                                        "VGA_slow",
                                                        "VGA_play",
                                                        "N_VGA_LEFT",
                                                        "N_VGA_UP",
                                                        "N_VGA_MENU",
                                                        "N_VGA_DOWN",
                                                        "N_VGA_RIGHT",
                                                        "tubro_close",
                                                        "ptz_off",
                                                        "alarm_enable_close",
                                                        "zoom_in_max",
                                                        "zoom_out_max",
                                                        "digital_zoom",
                                                        "control_panel_set",
                                                        "sequence",
                                                        "sequence"};
  if (n < 16) return "ch" + std::to_string(n + 1);
  if (n == 20 && (type == 20 || type == 22)) return "cut8";
  if (n == 67 && (type == 18 || type == 25)) return "ptz_action";
  return kNames[n];
}

// The bitmap paths, each kept once; the table points into it.
const char* Keep(const std::string& s) {
  static std::set<std::string> store;
  return store.insert(s).first->c_str();
}

const char* const kGroups[4] = {"N_VGA", "N_QVGA", "P_VGA", "P_QVGA"};

// The group's (normal, over, disabled) paths of a push button named for N_VGA.
void GroupPaths(const std::string& name, int group, const char* out[3]) {
  std::string normal, over, disabled;
  if (name.rfind("N_VGA_", 0) == 0) {
    normal = std::string(kGroups[group]) + name.substr(5);
    over = normal + "_OVER";
    disabled = normal + "_DIS";
  } else if (name.rfind("VGA_", 0) == 0) {
    const std::string rest = name.substr(4);
    normal = std::string(group % 2 ? "QVGA_" : "VGA_") + rest;
    over = normal + "_over";
    std::string g = kGroups[group];
    for (char& c : g) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    disabled = rest + "_" + g;
  } else {
    normal = name;
    over = name + "_a";
    disabled = name + "_dis";
  }
  out[0] = Keep("BMP\\" + normal + ".bmp");
  out[1] = Keep("BMP\\" + over + ".bmp");
  out[2] = Keep("BMP\\" + disabled + ".bmp");
}

void TwoImagePaths(int n, int type, const char* out[12]) {
  std::string off, on;
  switch (n) {
    case 59:
      off = "tubro_close", on = "tubro";
      break;
    case 60:
      off = "ptz_off", on = "ptz_on";
      break;
    case 61:
      off = "alarm_enable_close", on = "alarm_enable";
      break;
    default:
      off = NtscVgaName(n, type), on = "ptz_preset";
      break;
  }
  const char* four[4] = {Keep("BMP\\" + off + ".bmp"), Keep("BMP\\" + off + "_over.bmp"),
                         Keep("BMP\\" + on + ".bmp"), Keep("BMP\\" + on + "_over.bmp")};
  for (int i = 0; i < 4; ++i) out[i] = out[6 + i] = four[i];
  out[4] = out[10] = four[0];
  out[5] = out[11] = four[1];
}

void BuildBlocks(ModelButtonBlock* blocks) {
  for (int t = 0; t < kDeviceTypeCount; ++t) {
    ModelButtonBlock& b = blocks[t];
    for (int n = 0; n < kModelButtonCount; ++n) {
      ModelButtonEntry& e = b.entries[n];
      e = ModelButtonEntry{};
      e.id = kEntryIds[n];
      e.keyIndex = static_cast<std::uint32_t>(n);
      e.tooltip = e.id;
      if (n < 16 && IsPtzType(t)) e.tooltip = static_cast<std::uint16_t>(8333 + n);
      if (n == 20 && (t == 20 || t == 22)) e.id = e.tooltip = 8573;
      for (int m = 0; m < 4; ++m) e.rect[m] = ModeRect(n, m);
      const bool twoImage = n == 59 || n == 60 || n == 61 || (n == 67 && (t == 18 || t == 25));
      e.kind = twoImage ? kMbKindTwoImage : kMbKindPush;
      if (twoImage) {
        TwoImagePaths(n, t, e.bitmaps);
      } else {
        const std::string name = NtscVgaName(n, t);
        for (int g = 0; g < 4; ++g) GroupPaths(name, g, &e.bitmaps[g * 3]);
      }
    }
    const TypeFlags& f = kFlagLists[t];
    for (const Span& s : f.present)
      for (int n = s.first; n <= s.last; ++n) b.entries[n].flags = 0x3;
    for (const Span& s : f.reload)
      for (int n = s.first; n <= s.last; ++n) b.entries[n].flags = 0x7;
    for (const Other& o : f.other)
      for (int n = o.span.first; n <= o.span.last; ++n) b.entries[n].flags = o.flags;
    b.tail =
        DeviceTypeTail{g_DeviceTypeNames[t], kTypeFlags[t], static_cast<std::uint32_t>(t), nullptr};
  }
}

ModelButtonBlock g_Blocks[kDeviceTypeCount];
std::once_flag g_BlocksBuilt;

}  // namespace

const std::array<LayoutRow, kLayoutRowCount> LayoutTable = BuildLayoutTable();

ModelButtonBlock* ModelButtonTable() {
  std::call_once(g_BlocksBuilt, [] { BuildBlocks(g_Blocks); });
  return g_Blocks;
}

void ResetModelButtonTable() {
  ModelButtonTable();
  BuildBlocks(g_Blocks);
}

const std::array<UserLevelRow, 4> UserLevelTable = {{
    {0,
     60,
     30,
     3011,
     8,
     {1002, 1007, 1008, 1004, 1005, 1006, 8192, 8193, 8311},
     {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {1,
     40,
     20,
     8332,
     8,
     {1002, 1007, 1008, 1004, 1005, 1006, 8192, 8193, 8311},
     {1, 1, 1, 1, 1, 0, 1, 1, 0}},
    {2,
     4,
     0,
     3013,
     8,
     {1002, 1007, 1008, 1004, 1005, 1006, 8192, 8193, 8311},
     {1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3,
     20,
     10,
     3012,
     8,
     {1002, 1007, 1008, 1004, 1005, 1006, 8192, 8193, 8311},
     {1, 0, 0, 1, 1, 0, 1, 1, 0}},
}};

int UserLevelRowOf(int levelCode) {
  switch (levelCode) {
    case 30:
      return 0;
    case 20:
      return 1;
    case 0:
      return 2;
    default:
      return 3;
  }
}

bool ModelButtonVisible(std::uint16_t flags, int userLevel, int rank) {
  if (flags & kMbTopLevelOnly) return userLevel == 30;
  if (flags & kMbHiddenFromLow) return rank >= 30;
  return true;
}

#include "liveview/main_window_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RowCase {
  int row, w, h, ew, eh, pic[4];
};

TEST(MainWindowTables, LayoutRowsGiveWindowAndPictureRectangles) {
  const RowCase cases[] = {
      {0, 722, 608, 722, 680, {42, 96, 682, 552}},   {1, 370, 366, 370, 461, {24, 90, 344, 318}},
      {2, 722, 705, 722, 776, {42, 96, 682, 648}},   {3, 370, 414, 370, 509, {24, 90, 344, 366}},
      {4, 370, 366, 370, 461, {96, 148, 272, 260}},  {5, 370, 414, 370, 509, {96, 132, 272, 276}},
      {6, 722, 608, 722, 680, {8, 86, 712, 566}},    {8, 722, 705, 722, 776, {10, 86, 714, 660}},
      {10, 370, 366, 370, 461, {96, 148, 272, 260}}, {12, 722, 608, 722, 680, {40, 86, 680, 566}},
      {15, 370, 414, 370, 509, {24, 86, 344, 372}},  {17, 370, 414, 370, 509, {104, 132, 264, 276}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto& w = LayoutTable[c.row].w;
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], c.w);
    EXPECT_EQ(w[3], c.h);
    EXPECT_EQ(w[6], c.ew);
    EXPECT_EQ(w[7], c.eh);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(w[8 + i], w[i]) << "background equals the collapsed window";
      EXPECT_EQ(w[12 + i], c.pic[i]);
    }
  }
}

TEST(MainWindowTables, LayoutRowsButtonsStatusAndTextBox) {
  const auto& r0 = LayoutTable[0].w;
  const int words0[][2] = {{16, 6},   {17, 63},  {18, 714}, {19, 83},  {20, 26},  {21, 26},
                           {22, 584}, {23, 34},  {24, 345}, {25, 571}, {28, 345}, {29, 643},
                           {32, 663}, {33, 8},   {34, 13},  {35, 13},  {36, 4},   {69, 542},
                           {70, 7},   {75, 685}, {76, 65},  {77, 698}, {78, 81}};
  for (const auto& [at, value] : words0) EXPECT_EQ(r0[at], value) << "word " << at;
  EXPECT_EQ(LayoutTable[2].w[25], 668);
  EXPECT_EQ(LayoutTable[3].w[29], 472);
  EXPECT_EQ(LayoutTable[1].w[23], 35);
  // The 830T rows have their own status bars.
  EXPECT_EQ(LayoutTable[13].w[16], 14);
  EXPECT_EQ(LayoutTable[14].w[16], 38);
  EXPECT_EQ(LayoutTable[14].w[18], 682);
  EXPECT_EQ(LayoutTable[15].w[18], 346);
  EXPECT_EQ(LayoutTable[12].w[16], 6);
  EXPECT_EQ(LayoutModeOf(7), 1);
  EXPECT_EQ(LayoutModeOf(14), 2);
}

TEST(MainWindowTables, TypeBlocksFlagsNamesAndIds) {
  ResetModelButtonTable();
  const ModelButtonBlock* t = ModelButtonTable();
  EXPECT_STREQ(t[0].tail.name, "CAMERA");
  EXPECT_EQ(t[0].tail.typeFlags, 3u);
  EXPECT_STREQ(t[19].tail.name, "ZMX 410 DVR");
  EXPECT_EQ(t[19].tail.typeCode, 19u);
  EXPECT_STREQ(t[25].tail.name, "PTZ PELCO D");
  for (int n = 0; n < kModelButtonCount; ++n) {
    EXPECT_EQ(t[0].entries[n].flags, 0) << "a camera has no panel buttons";
    EXPECT_EQ(t[0].entries[n].keyIndex, static_cast<unsigned>(n));
  }
  struct FlagCase {
    int type, entry;
    std::uint16_t flags;
  };
  const FlagCase flags[] = {{1, 44, 0},     {1, 45, 0x7},    {1, 59, 0x10b},  {2, 0, 0x3},
                            {2, 4, 0},      {2, 43, 0},      {2, 42, 0x7},    {5, 8, 0x3},
                            {5, 9, 0},      {14, 60, 0x7},   {14, 61, 0},     {15, 44, 0x47},
                            {15, 61, 0x23}, {15, 60, 0x103}, {18, 24, 0x203}, {18, 67, 0x8b},
                            {19, 61, 0x7},  {20, 7, 0x3},    {20, 8, 0},      {23, 61, 0x7},
                            {25, 60, 0},    {11, 60, 0x10b}, {17, 64, 0x7}};
  for (const auto& c : flags)
    EXPECT_EQ(t[c.type].entries[c.entry].flags, c.flags) << c.type << "/" << c.entry;
  EXPECT_EQ(t[19].entries[0].id, 8250);
  EXPECT_EQ(t[19].entries[0].tooltip, 8250);
  EXPECT_EQ(t[8].entries[3].tooltip, 8336) << "PTZ channel keys are presets";
  EXPECT_EQ(t[19].entries[20].id, 8273);
  EXPECT_EQ(t[20].entries[20].id, 8573);
  EXPECT_STREQ(t[20].entries[20].bitmaps[0], "BMP\\cut8.bmp");
  EXPECT_EQ(t[19].entries[61].id, 8331);
  EXPECT_EQ(t[19].entries[61].kind, kMbKindTwoImage);
  EXPECT_EQ(t[19].entries[67].kind, kMbKindPush);
  EXPECT_EQ(t[18].entries[67].kind, kMbKindTwoImage);
  EXPECT_STREQ(t[18].entries[67].bitmaps[0], "BMP\\ptz_action.bmp");
}

TEST(MainWindowTables, ZmxButtonGeometryAndBitmaps) {
  const ModelButtonEntry* e = ModelButtonTable()[19].entries;
  auto rect = [&](int n, int mode = 0) {
    const w32::RECT& r = e[n].rect[mode];
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  };
  EXPECT_EQ(rect(0), "8,568,26,586");
  EXPECT_EQ(rect(1), "27,568,45,586");
  EXPECT_EQ(rect(18), "312,568,331,586");
  EXPECT_EQ(rect(19), "332,568,351,586");
  EXPECT_EQ(rect(47), "45,602,71,625");
  EXPECT_EQ(rect(49), "84,602,110,625");
  EXPECT_EQ(rect(45), "422,602,452,625");
  EXPECT_EQ(rect(48), "462,602,492,625");
  EXPECT_EQ(rect(55), "610,577,631,595");
  EXPECT_EQ(rect(61), "657,659,692,673");
  EXPECT_EQ(rect(0, 2), "8,665,26,683") << "PAL windows are 97 pixels taller";
  EXPECT_STREQ(e[0].bitmaps[0], "BMP\\ch1.bmp");
  EXPECT_STREQ(e[0].bitmaps[1], "BMP\\ch1_a.bmp");
  EXPECT_STREQ(e[47].bitmaps[0], "BMP\\VGA_stop.bmp");
  EXPECT_STREQ(e[47].bitmaps[1], "BMP\\VGA_stop_over.bmp");
  EXPECT_STREQ(e[47].bitmaps[2], "BMP\\stop_n_vga.bmp");
  EXPECT_STREQ(e[47].bitmaps[3], "BMP\\QVGA_stop.bmp");
  EXPECT_STREQ(e[54].bitmaps[0], "BMP\\N_VGA_LEFT.bmp");
  EXPECT_STREQ(e[54].bitmaps[10], "BMP\\P_QVGA_LEFT_OVER.bmp");
  const char* turbo[] = {"BMP\\tubro_close.bmp", "BMP\\tubro_close_over.bmp", "BMP\\tubro.bmp",
                         "BMP\\tubro_over.bmp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(e[59].bitmaps[i], turbo[i]);
    EXPECT_STREQ(e[59].bitmaps[6 + i], turbo[i]);
  }
  EXPECT_STREQ(e[60].bitmaps[2], "BMP\\ptz_on.bmp");
  EXPECT_STREQ(e[61].bitmaps[2], "BMP\\alarm_enable.bmp");
  // Every present button of every type has a place of its own in every mode:
  // a button over another would take its clicks.
  for (int t = 0; t < kDeviceTypeCount; ++t)
    for (int n = 0; n < kModelButtonCount; ++n)
      if (ModelButtonTable()[t].entries[n].flags & kMbPresent)
        for (int m = 0; m < 4; ++m) {
          const w32::RECT& r = ModelButtonTable()[t].entries[n].rect[m];
          EXPECT_LT(r.left, r.right) << t << "/" << n << " mode " << m;
          EXPECT_LT(r.top, r.bottom) << t << "/" << n << " mode " << m;
          for (int k = 0; k < n; ++k) {
            const ModelButtonEntry& o = ModelButtonTable()[t].entries[k];
            if (!(o.flags & kMbPresent)) continue;
            const w32::RECT& q = o.rect[m];
            EXPECT_FALSE(r.left < q.right && q.left < r.right && r.top < q.bottom &&
                         q.top < r.bottom)
                << "type " << t << ": " << k << " and " << n << " in mode " << m;
          }
          // Below the picture of every row of the mode, inside the expanded
          // window, clear of the collapse button.
          for (int row = 0; row < kLayoutRowCount; ++row) {
            const int mode = LayoutModeOf(row) < 4 ? LayoutModeOf(row) : LayoutModeOf(row) * 2 - 7;
            if (mode != m) continue;
            const auto& w = LayoutTable[row].w;
            EXPECT_GE(r.top, w[15]) << t << "/" << n << " row " << row;
            EXPECT_LE(r.bottom, w[7] - 4) << t << "/" << n << " row " << row;
            EXPECT_GE(r.left, 4) << t << "/" << n << " row " << row;
            EXPECT_LE(r.right, w[6] - 4) << t << "/" << n << " row " << row;
            EXPECT_FALSE(r.left < w[28] + w[30] && w[28] < r.right && r.top < w[29] + w[31] &&
                         w[29] < r.bottom)
                << t << "/" << n << " row " << row;
          }
        }
}

TEST(MainWindowTables, UserLevelsAndVisibility) {
  EXPECT_EQ(UserLevelRowOf(30), 0);
  EXPECT_EQ(UserLevelRowOf(20), 1);
  EXPECT_EQ(UserLevelRowOf(0), 2);
  EXPECT_EQ(UserLevelRowOf(10), 3);
  EXPECT_EQ(UserLevelRowOf(7), 3);
  EXPECT_EQ(UserLevelTable[0].rank, 60);
  EXPECT_EQ(UserLevelTable[1].enable[kUlSystemConfig], 0u);
  EXPECT_EQ(UserLevelTable[1].enable[kUlPanelExpand], 1u);
  EXPECT_EQ(UserLevelTable[2].enable[kUlPanelExpand], 0u) << "a guest has no panel";
  EXPECT_EQ(UserLevelTable[3].ids[kUlPower], 8311u);
  EXPECT_EQ(UserLevelTable[3].captionId, 3012u);
  for (const auto& row : UserLevelTable) EXPECT_EQ(row.enable[kUlConnect], 1u);
  // Guest (rank 4) misses 0x40; high user (rank 40, level 20) sees 0x40 but not 0x20.
  EXPECT_FALSE(ModelButtonVisible(0x47, 0, 4));
  EXPECT_TRUE(ModelButtonVisible(0x47, 20, 40));
  EXPECT_FALSE(ModelButtonVisible(0x23, 20, 40));
  EXPECT_TRUE(ModelButtonVisible(0x23, 30, 60));
  EXPECT_TRUE(ModelButtonVisible(0x3, 0, 4));
}

}  // namespace

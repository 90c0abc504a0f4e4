// The main window's static skin tables: the 18 layout rows (window, picture,
// status bar and button positions per device family and layout mode), the
// 26 device-type blocks of 68 model-button entries each with their type
// tails, and the four user-level rows. Also the small rules that read them:
// the layout mode of a row, the user-level row of a device level code and
// the visibility of a present model button.
#pragma once

#include <array>
#include <cstdint>

#include "w32/base.h"

// One layout row: 79 words in window pixels (words 37-68 and 71-74 unused).
struct LayoutRow {
  std::array<std::uint16_t, 79> w{};
};
constexpr int kLayoutRowCount = 18;
extern const std::array<LayoutRow, kLayoutRowCount> LayoutTable;

// The layout mode of a row: 0 N_VGA, 1 N_QVGA, 2 P_VGA, 3 P_QVGA (4 and 5
// are the small variants).
constexpr int LayoutModeOf(int layoutIndex) { return layoutIndex % 6; }

// Model-button flag bits.
enum : std::uint16_t {
  kMbEnabled = 0x1,
  kMbPresent = 0x2,
  kMbAlwaysReload = 0x4,
  kMbDisabledLook = 0x10,
  kMbTopLevelOnly = 0x20,
  kMbHiddenFromLow = 0x40,
  kMbTipFirstHalf = 0x80,
  kMbTipSecondHalf = 0x100,
  kMbNoPelcoParams = 0x200,
};
// Button kinds of the model buttons.
enum : std::uint16_t { kMbKindPush = 2, kMbKindTwoImage = 64 };

constexpr int kModelButtonCount = 68;
constexpr int kDeviceTypeCount = 26;

struct ModelButtonEntry {
  w32::RECT rect[4]{};  // modes 0-3
  std::uint16_t flags = 0;
  std::uint16_t tooltip = 0;
  const char* bitmaps[12]{};  // groups N_VGA, N_QVGA, P_VGA, P_QVGA of (normal, over, disabled)
  std::uint16_t kind = kMbKindPush;
  std::uint16_t id = 0;
  std::uint32_t keyIndex = 0;
};

struct DeviceTypeTail {
  const char* name = nullptr;
  std::uint32_t typeFlags = 0;  // bit 1 (0x2): no control panel
  std::uint32_t typeCode = 0;
  void* keyRecord = nullptr;  // filled from the key file
};

struct ModelButtonBlock {
  ModelButtonEntry entries[kModelButtonCount];
  DeviceTypeTail tail;
};

// The 26 type blocks. Mutable: start-up trims it for one family and the key
// file fills the tails' key records.
ModelButtonBlock* ModelButtonTable();
// Restores the table to its shipped contents (used by start-up and tests).
void ResetModelButtonTable();

struct UserLevelRow {
  std::uint8_t row;
  std::uint8_t rank;
  std::uint8_t levelCode;
  std::uint32_t captionId;
  std::uint32_t idCount;
  std::uint32_t ids[9];
  std::uint32_t enable[9];
};
extern const std::array<UserLevelRow, 4> UserLevelTable;

// Positions in a user-level row's id and enable lists.
enum : int {
  kUlConnect = 0,
  kUlResolution = 1,
  kUlImageQuality = 2,
  kUlSnapshot = 3,
  kUlRecord = 4,
  kUlSystemConfig = 5,
  kUlPanelExpand = 6,
  kUlPanelCollapse = 7,
  kUlPower = 8,
};

// The user-level row of a device level code (30, 20, 10, other: guest).
int UserLevelRowOf(int levelCode);

// Whether a present model button is shown: flag 0x20 needs user level 30,
// flag 0x40 needs a rank of 30 or more.
bool ModelButtonVisible(std::uint16_t flags, int userLevel, int rank);

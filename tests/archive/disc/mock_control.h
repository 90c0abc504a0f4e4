// The controls and records of the tests' mock disc-writing libraries
// (mock_library.cpp), reached through their exported MockDisc().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct MockControl {
  // ---- what the library answers ----
  int version = 6609;                      // NeroGetAPIVersion
  std::uint16_t parts[4] = {6, 6, 0, 14};  // NeroGetAPIVersionEx (full library only)
  int acceptVersion = 1;                   // NeroSetExpectedAPIVersion(Ex)
  int initResult = 0;
  int driveListMode = 0;  // 0 a list, 1 none, 2 an empty list
  int driveCount = 1;
  char driveNames[4][64] = {"Mock Writer"};
  std::uint32_t oldSpeedCount = 0;  // speeds in each list of an old (360-byte) entry
  int noDiscInfo = 0;
  std::uint32_t mediaMask = 0x1;
  std::uint32_t freeBlocks = 100000;
  std::uint32_t lastTrack = 1;
  int importCount = 0;  // imported items, named importNames
  char importNames[4][64] = {};
  int importResult = 0;
  int burnResult = 0;
  int dialogCodes[8] = {};  // asked through the user-dialog callback by NeroBurn
  int dialogCount = 0;
  std::uint32_t progressSteps[8] = {};  // reported through the progress record by NeroBurn
  int progressCount = 0;
  int doneResult = 0;
  int trackNull = 0;  // NeroCreateIsoTrackEx answers no track
  int waitForMediaResult = 77;
  int eraseCDRWResult = 78;
  int burnUntilAborted = 0;
  int callIdle = 0;          // NeroBurn asks the idle callback once
  int idleAnswer = -1;       // NeroBurn asks the aborted callback until it answers 1
  int importVolumeName = 0;  // the import gives a volume name, also without items

  // ---- what the library saw ----
  int initCalls = 0, doneCalls = 0, burnCalls = 0, importCalls = 0, importIsoCalls = 0;
  int expectedVersionSeen = -1;
  std::uint16_t expectedPartsSeen[4] = {};
  int drivesCalls = 0;
  std::uint32_t drivesMaskSeen = 0;
  int drivesTypeSeen = -1;
  int hiddenModuleSeen = -1;     // 1 when "DVDR._DLL" existed during the call
  char libraryFolder[512] = {};  // Linux folder where DVDR.DLL lies
  std::uint8_t openedEntry[1720] = {};
  int openedOldLayout = -1;
  std::uint32_t optionValueSeen = 0;
  std::uint32_t infoFlagsSeen[4] = {};
  int infoCalls = 0;
  std::uint32_t importTrackSeen = 0;
  std::uint32_t importFlagsSeen = 0;
  std::uint32_t burnFlagsSeen = 0;
  std::uint32_t burnMaskSeen = 0;
  int burnKindSeen = -1;
  void* burnTrackSeen = nullptr;
  char burnTrackNameSeen[64] = {};
  const char* burnAbstractSeen = nullptr;  // through the track's text operation
  void* burnStampSeen = nullptr;
  char burnItemNames[8][64] = {};
  int burnItemCount = 0;
  int dialogAnswers[8] = {};
  char trackNameSeen[64] = {};
  std::uint32_t trackFlagsSeen = 0;
  std::uint8_t trackArgsSeen[20] = {};
  int trackArgsGiven = 0;
  int tracksAlive = 0;  // mock tracks not yet deleted
  int tracksDeleted = 0;
  int freeTrackCalls = 0;
  char settingsSoftware[64] = {};
  char settingsFilesPath[64] = {};
  int waitTextsType = -1;
  std::atomic<int> burnEntered{0};
  int volumeNamesGiven = 0, volumeNamesFreed = 0;
  void* lastVolumeName = nullptr;
};

using MockDiscFn = MockControl* (*)();

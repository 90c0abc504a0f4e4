// Loading firmware images and component folders from files the test writes.

#include "config/firmware_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware_writer.h"
#include "resources/strings.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

class FirmwareImageTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSystemStrings(); }
  testkit::TempDrive drive_;
  testkit::MessageBoxRecorder boxes_;
};

TEST_F(FirmwareImageTest, LoadsEverySectionWithItsTypeAndData) {
  std::vector<std::string> data;
  const std::string file = fwtest::ImageFile({{1, 1000}, {0, 0}, {4, 996}, {7, 3}}, &data);
  drive_.Write("fw/KERNEL.BIN", file);
  FirmwareImageSet set;
  ASSERT_EQ(LoadFirmwareImage("C:\\fw\\KERNEL.BIN", set), 1);
  EXPECT_EQ(boxes_.Count(), 0u);
  ASSERT_EQ(set.bSectionCount, 4);
  EXPECT_EQ(set.dwFileSize, file.size());
  EXPECT_EQ(set.bSectionType, (std::vector<BYTE>{1, 0, 4, 7}));
  EXPECT_EQ(set.dwSectionLength, (std::vector<DWORD>{1000, 0, 996, 3}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::string(set.pSectionData[i].begin(), set.pSectionData[i].end()), data[i]);
  set.Release();
  set.Release();  // a second release finds an empty set
  EXPECT_EQ(set.bSectionCount, 0);
  EXPECT_TRUE(set.pSectionData.empty());
  set.CloseFile();
}

TEST_F(FirmwareImageTest, BadImagesAreRefusedWithTheirMessage) {
  std::vector<fwtest::SectionSpec> many(256, {1, 1});
  const std::string header_only = fwtest::SectionHeader(1, 1000) + std::string(10, 'x');
  struct Case {
    const char* name;
    std::string content;
    bool write;
    const char* box;
  } cases[] = {
      {"missing", "", false, "Open firmware file is failed"},
      {"empty", "", true, "Read Firmware file is failed"},
      {"256 sections", fwtest::ImageFile(many), true, "Read Firmware file is failed"},
      {"section past the end", header_only, true, "Read Firmware file is failed"},
      {"short header", fwtest::ImageFile({{1, 5}}) + "ab", true, "Read Firmware file is failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.Write("img.bin", "");
    if (c.write)
      drive_.Write("img.bin", c.content);
    else
      std::remove(drive_.Path("img.bin").c_str());
    const size_t before = boxes_.Count();
    FirmwareImageSet set;
    EXPECT_EQ(LoadFirmwareImage("C:\\img.bin", set), 0);
    ASSERT_EQ(boxes_.Count(), before + 1);
    EXPECT_EQ(boxes_.At(before).text, c.box);
    EXPECT_EQ(set.bSectionCount, 0);
    EXPECT_EQ(set.hFile, 0u);
  }
  // 255 sections are the most an image holds.
  std::vector<fwtest::SectionSpec> most(255, {1, 1});
  drive_.Write("img.bin", fwtest::ImageFile(most));
  FirmwareImageSet set;
  EXPECT_EQ(LoadFirmwareImage("C:\\img.bin", set), 1);
  EXPECT_EQ(set.bSectionCount, 255);
  set.CloseFile();
}

TEST_F(FirmwareImageTest, FolderLoadsTheNamedFilesInTableOrder) {
  drive_.Write("fw/BOOT.BIN", fwtest::UnitBytes(2000, 1));
  drive_.Write("fw/PLAYER.BIN", fwtest::UnitBytes(900, 2));
  drive_.Write("fw/OTHER.BIN", "ignored");
  BYTE count = 0;
  DWORD total = 0;
  ASSERT_EQ(LoadComponentFolder("C:\\fw", FirmwareComponents618M, &count, &total), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(total, 2900u);
  EXPECT_EQ(FirmwareComponents618M[1].dwLoaded, 1u);
  EXPECT_EQ(FirmwareComponents618M[17].dwLoaded, 1u);
  EXPECT_STREQ(FirmwareComponents618M[0].szFileName, "KERNEL8.BIN");
  EXPECT_EQ(FirmwareComponents618M[18].szFileName, nullptr);
  ResetComponentTable(FirmwareComponents618M);
  EXPECT_EQ(FirmwareComponents618M[1].dwLoaded, 0u);
  EXPECT_TRUE(FirmwareComponents618M[1].pData.empty());

  drive_.Write("empty/readme.txt", "x");
  EXPECT_EQ(LoadComponentFolder("C:\\empty", FirmwareComponents626M, &count, &total), 0);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.At(0).text,
            "The directory is not contain any firmware file.Check your path again.");
}

}  // namespace

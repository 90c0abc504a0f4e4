// The file dialog: listing with filters, folders, default extension, the
// overwrite prompt, and the framework's CFileDialog answered by the test kit.

#include "w32/filedialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_filedialog.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace w32 {
namespace {

std::vector<std::string> ListItems(HWND dlg) {
  HWND list = GetDlgItem(dlg, kFileList);
  std::vector<std::string> out;
  int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

POINT ListItemPoint(HWND dlg, int i) {
  RECT r;
  SendDlgItemMessage(dlg, kFileList, LB_GETITEMRECT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&r));
  return POINT{r.left + 4, (r.top + r.bottom) / 2};
}

TEST(FileDialog, OpenListsFiltersAndEntersFolders) {
  testkit::TempDrive drive;
  drive.Write("sounds/alarm.wav", "x");
  drive.Write("sounds/Bell.WAV", "x");
  drive.Write("sounds/notes.txt", "x");
  drive.Write("sounds/old/keep.wav", "x");
  testkit::Desktop desk;
  char file[260] = {};
  OPENFILENAMEA ofn;
  ofn.lpstrFilter = "WAV files (*.wav)\0*.wav\0All files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = "C:\\sounds";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
  testkit::UiThread ui([&] { return INT_PTR(GetOpenFileName(&ofn)); });
  HWND dlg = desk.WaitFor("#32770", "Open");
  ASSERT_NE(dlg, 0u);
  // Folders first, then the files of the filter (ignoring case).
  EXPECT_EQ(ListItems(dlg), (std::vector<std::string>{"[..]", "[old]", "alarm.wav", "Bell.WAV"}));
  EXPECT_EQ(desk.Text(GetDlgItem(dlg, kFileFolderText)), "C:\\sounds\\");
  // A name that does not exist is refused with a message; the dialog stays.
  {
    testkit::MessageBoxRecorder boxes;
    desk.Click(GetDlgItem(dlg, kFileNameEdit));
    desk.Type("missing.wav\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("File not found"), std::string::npos);
  }
  EXPECT_TRUE(IsWindow(dlg));
  // A double click enters a folder; one on a file takes it.
  desk.DoubleClick(GetDlgItem(dlg, kFileList), ListItemPoint(dlg, 1));
  EXPECT_EQ(ListItems(dlg), (std::vector<std::string>{"[..]", "keep.wav"}));
  desk.DoubleClick(GetDlgItem(dlg, kFileList), ListItemPoint(dlg, 1));
  EXPECT_EQ(ui.Join(), TRUE);
  EXPECT_STREQ(file, "C:\\sounds\\old\\keep.wav");
  EXPECT_STREQ(file + ofn.nFileOffset, "keep.wav");
  EXPECT_STREQ(file + ofn.nFileExtension, "wav");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(FileDialog, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  testkit::TempDrive drive;
  drive.Write("clips/a.avi", "x");
  testkit::Desktop desk;
  testkit::MessageBoxRecorder boxes;
  boxes.Answer({IDNO, IDYES});
  char file[260] = {};
  OPENFILENAMEA ofn;
  ofn.lpstrFilter = "Clips\0*.avi\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = "C:\\clips";
  ofn.lpstrDefExt = "avi";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  testkit::UiThread ui([&] { return INT_PTR(GetSaveFileName(&ofn)); });
  HWND dlg = desk.WaitFor("#32770", "Save As");
  ASSERT_NE(dlg, 0u);
  desk.Click(GetDlgItem(dlg, kFileNameEdit));
  desk.Type("a\n");  // a.avi exists: No keeps the dialog
  EXPECT_TRUE(IsWindow(dlg));
  desk.Press(VK_RETURN);  // Yes replaces
  EXPECT_EQ(ui.Join(), TRUE);
  EXPECT_STREQ(file, "C:\\clips\\a.avi");
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "C:\\clips\\a.avi already exists.\nDo you want to replace it?");
}

TEST(FileDialog, AnsweredByTheTestKitAndCancel) {
  testkit::FileDialogAnswerer files;
  files.Answer({"C:\\sounds\\alarm.wav", ""});
  char file[260] = {};
  OPENFILENAMEA ofn;
  ofn.lpstrFilter = "WAV files (*.wav)\0*.wav\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  EXPECT_TRUE(GetOpenFileName(&ofn));
  EXPECT_STREQ(file, "C:\\sounds\\alarm.wav");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);  // a cancel is no error
  ASSERT_EQ(files.Requests().size(), 2u);
  EXPECT_EQ(files.Requests()[0].filter, "WAV files (*.wav)|*.wav|");
  EXPECT_EQ(files.Requests()[0].flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  ofn.lStructSize = 3;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
}  // namespace w32

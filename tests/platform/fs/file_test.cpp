// File handles, sharing, folder searches, folder and file operations, the
// C run-time's file calls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"

namespace w32 {
namespace {

class Files : public ::testing::Test {
 protected:
  testkit::TempDrive drive_;
};

TEST_F(Files, DispositionsOnExistingAndMissingFiles) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool ok;
    DWORD error;
    const char* content;  // afterwards; null: no file
  };
  const Case cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.disposition << (c.exists ? " exists" : " missing"));
    std::remove(drive_.Path("f.dat").c_str());
    if (c.exists) drive_.Write("f.dat", "old");
    HANDLE h = CreateFile("C:\\f.dat", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                          FILE_ATTRIBUTE_NORMAL, 0);
    DWORD err = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok);
    EXPECT_EQ(err, c.error);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(drive_.Exists("f.dat"), c.content != nullptr);
    if (c.content) {
      EXPECT_EQ(drive_.Read("f.dat"), c.content);
    }
  }
  EXPECT_EQ(CreateFile("C:\\missing\\f.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFile("Q:\\f.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  drive_.Write("sub/keep", "");
  EXPECT_EQ(CreateFile("C:\\sub", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A read-only file opens for reading only, whoever runs the program (tests
// may run as the superuser, whom the file system lets write anyway).
TEST_F(Files, AReadOnlyFileIsNeitherWrittenNorCut) {
  drive_.Write("ro.dat", "kept");
  ASSERT_EQ(::chmod(drive_.Path("ro.dat").c_str(), 0444), 0);
  EXPECT_EQ(GetFileAttributes("C:\\ro.dat") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    EXPECT_EQ(CreateFile("C:\\ro.dat", GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(CreateFile("C:\\ro.dat", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, 0),
            INVALID_HANDLE_VALUE);
  HANDLE h = CreateFile("C:\\ro.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char text[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, text, sizeof text, &got, nullptr));
  EXPECT_EQ(std::string(text, got), "kept");
  EXPECT_TRUE(CloseHandle(h));
}

// A file made by another process between the check for the name and the
// create fails a create of a new file as a file there before it would
// (ERROR_FILE_EXISTS, the callers' sign to try another name), and keeps the
// other process's bytes.
TEST_F(Files, ANameTakenBetweenCheckAndCreateIsAnExistingFile) {
  drive_.Write("from.dat", "ours");
  for (const char* name : {"new.dat", "copy.dat"}) {
    SCOPED_TRACE(name);
    testkit::NameTakenOnCreate other(drive_.Path(name), "theirs");
    if (std::string(name) == "new.dat") {
      EXPECT_EQ(CreateFile("C:\\new.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0),
                INVALID_HANDLE_VALUE);
    } else {
      EXPECT_FALSE(CopyFile("C:\\from.dat", "C:\\copy.dat", TRUE));
    }
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(other.Taken());
    EXPECT_EQ(drive_.Read(name), "theirs");
  }
}

TEST_F(Files, ReadWriteSeekAndSetEnd) {
  HANDLE h = CreateFile("C:\\log.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);

  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: TRUE and 0
  EXPECT_EQ(n, 0u);

  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_END), 5u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 4u);
  EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 0);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);

  FILETIME created, written;
  ASSERT_TRUE(GetFileTime(h, &created, nullptr, &written));
  EXPECT_GT(FileTimeToUnixUs(written), 0);
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(drive_.Read("log.txt"), "hello");
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));  // a closed handle
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  h = CreateFile("C:\\log.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(h));
  CloseHandle(h);
}

TEST_F(Files, AFullDiskRefusesWritesThatGrowFilesPastIt) {
  HANDLE h = CreateFile("C:\\full.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  {
    testkit::DiskFull full(10);
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &put, nullptr));
    EXPECT_EQ(put, 6u);
    EXPECT_FALSE(WriteFile(h, "ghijkl", 6, &put, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(put, 0u);
    SetFilePointer(h, 4, nullptr, FILE_BEGIN);  // over existing bytes and 2 new ones
    EXPECT_TRUE(WriteFile(h, "EFGH", 4, &put, nullptr));
    EXPECT_TRUE(WriteFile(h, "ij", 2, &put, nullptr));
    EXPECT_FALSE(WriteFile(h, "k", 1, &put, nullptr));
    SetFilePointer(h, 8, nullptr, FILE_BEGIN);  // a file cut shorter frees its bytes
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(WriteFile(h, "IJ", 2, &put, nullptr));
    EXPECT_FALSE(WriteFile(h, "k", 1, &put, nullptr));
  }
  EXPECT_TRUE(WriteFile(h, "kl", 2, &put, nullptr));  // room again
  {
    // A disk full by quota is a full disk; here a file cut shorter frees nothing.
    EXPECT_EQ(ErrorFromErrno(EDQUOT), ERROR_DISK_FULL);
    testkit::DiskFull full(1, {.error = EDQUOT, .cutsFree = false});
    SetFilePointer(h, 10, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(WriteFile(h, "K", 1, &put, nullptr));
    EXPECT_FALSE(WriteFile(h, "L", 1, &put, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  }
  CloseHandle(h);
  EXPECT_EQ(drive_.Read("full.bin"), "abcdEFGHIJK");
}

TEST_F(Files, ReadsFailUnderTheFolderGivenAndWritesWork) {
  drive_.Write("bad/a.bin", "abc");
  drive_.Write("good/a.bin", "abc");
  HANDLE bad =
      CreateFile("C:\\bad\\a.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  HANDLE good = CreateFile("C:\\good\\a.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(bad, INVALID_HANDLE_VALUE);
  ASSERT_NE(good, INVALID_HANDLE_VALUE);
  char buf[4] = {};
  DWORD n = 9;
  {
    testkit::ReadsFail failing(drive_.Path("bad"));
    EXPECT_FALSE(ReadFile(bad, buf, 3, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadFile(good, buf, 3, &n, nullptr));
    EXPECT_EQ(n, 3u);
    SetFilePointer(bad, 0, nullptr, FILE_END);
    EXPECT_TRUE(WriteFile(bad, "d", 1, &n, nullptr));
  }
  SetFilePointer(bad, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(ReadFile(bad, buf, 4, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "abcd");
  CloseHandle(bad);
  CloseHandle(good);
}

TEST_F(Files, SharingModesBetweenOpens) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = R | W;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = SR | SW;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second;
  };
  const Case cases[] = {
      {R, SR, R, SR, true},     {R, SR, W, SRW, false},  {R, 0, R, SRW, false},
      {RW, SRW, RW, SRW, true}, {RW, SR, W, SRW, false}, {RW, SR, R, SRW, true},
      {W, SRW, R, SR, false},   {R, SRW, RW, SRW, true}, {0, 0, RW, 0, true},
  };
  drive_.Write("shared.dat", "data");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
    HANDLE a = CreateFile("C:\\shared.dat", c.access1, c.share1, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = CreateFile("c:\\SHARED.DAT", c.access2, c.share2, nullptr, OPEN_EXISTING, 0, 0);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second);
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    CloseHandle(a);
  }
  // A refused CREATE_ALWAYS leaves the content alone; deletes need FILE_SHARE_DELETE.
  HANDLE a = CreateFile("C:\\shared.dat", R, SR, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_EQ(CreateFile("C:\\shared.dat", W, SRW, nullptr, CREATE_ALWAYS, 0, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(drive_.Read("shared.dat"), "data");
  EXPECT_FALSE(DeleteFile("C:\\shared.dat"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(CopyFile("C:\\shared.dat", "C:\\shared.dat", FALSE));  // onto itself
  EXPECT_EQ(drive_.Read("shared.dat"), "data");
  CloseHandle(a);
  a = CreateFile("C:\\shared.dat", R, SR | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, 0);
  EXPECT_TRUE(DeleteFile("C:\\shared.dat"));
  CloseHandle(a);
  EXPECT_FALSE(drive_.Exists("shared.dat"));
}

TEST_F(Files, FindListsMatchesWithSizesAndTimes) {
  drive_.Write("Rec/b.QMK", "12345");
  drive_.Write("Rec/a.qmk", "1");
  drive_.Write("Rec/c.txt", "");
  drive_.Write("Rec/Sub/inner.qmk", "");
  struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, drive_.Path("Rec/a.qmk").c_str(), times, 0), 0);

  WIN32_FIND_DATA d;
  HANDLE h = FindFirstFile("c:\\rec\\*.qmk", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::set<std::string> names{d.cFileName};
  if (std::string(d.cFileName) == "a.qmk") {
    EXPECT_EQ(d.nFileSizeLow, 1u);
    EXPECT_EQ(FileTimeToUnixUs(d.ftLastWriteTime), 1700000000LL * 1000000);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  }
  while (FindNextFile(h, &d)) names.insert(d.cFileName);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(names, (std::set<std::string>{"a.qmk", "b.QMK"}));

  // "*" lists the folder with "." and ".." (not at a drive root).
  names.clear();
  h = FindFirstFile("C:\\Rec\\*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    names.insert(d.cFileName);
    if (std::string(d.cFileName) == "Sub") {
      EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    }
  } while (FindNextFile(h, &d));
  FindClose(h);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "Sub", "a.qmk", "b.QMK", "c.txt"}));
  h = FindFirstFile("C:\\*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "Rec");
  EXPECT_FALSE(FindNextFile(h, &d));
  CloseHandle(h);  // CloseHandle ends a search as well

  EXPECT_EQ(FindFirstFile("C:\\Rec\\*.avi", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile("C:\\NoSuch\\*.qmk", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, FolderAndFileOperations) {
  EXPECT_TRUE(CreateDirectory("C:\\Record", nullptr));
  EXPECT_FALSE(CreateDirectory("c:\\RECORD", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory("C:\\a\\b", nullptr));  // one level only
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributes("C:\\record"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes("C:\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  drive_.Write("Record/clip.qmk", "clip");
  EXPECT_FALSE(RemoveDirectory("C:\\Record"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFile("C:\\Record"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(CopyFile("C:\\record\\CLIP.qmk", "C:\\copy.qmk", TRUE));
  EXPECT_EQ(drive_.Read("copy.qmk"), "clip");
  EXPECT_FALSE(CopyFile("C:\\record\\clip.qmk", "C:\\copy.qmk", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  drive_.Write("other.qmk", "other");
  EXPECT_TRUE(CopyFile("C:\\other.qmk", "C:\\copy.qmk", FALSE));
  EXPECT_EQ(drive_.Read("copy.qmk"), "other");
  EXPECT_FALSE(CopyFile("C:\\none.qmk", "C:\\x.qmk", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(MoveFile("C:\\copy.qmk", "C:\\other.qmk"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFile("C:\\copy.qmk", "C:\\Record\\moved.qmk"));
  EXPECT_EQ(drive_.Read("Record/moved.qmk"), "other");
  EXPECT_TRUE(MoveFile("C:\\other.qmk", "C:\\OTHER.QMK"));  // only the letters change
  EXPECT_TRUE(drive_.Exists("OTHER.QMK"));

  EXPECT_TRUE(DeleteFile("C:\\record\\moved.qmk"));
  EXPECT_TRUE(DeleteFile("C:\\record\\clip.qmk"));
  EXPECT_FALSE(DeleteFile("C:\\record\\clip.qmk"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectory("C:\\Record"));
  EXPECT_FALSE(drive_.Exists("Record"));

  drive_.Write("ro.txt", "r");
  ASSERT_EQ(chmod(drive_.Path("ro.txt").c_str(), 0444), 0);
  EXPECT_EQ(GetFileAttributes("C:\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFile("C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, RunTimeCallsUseThePathView) {
  drive_.Write("Ctrl/CtrlFile.ini", "keys");
  std::FILE* f = w32::fopen("C:\\ctrl\\CTRLFILE.INI", "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
  std::fclose(f);
  EXPECT_STREQ(buf, "keys");

  f = w32::fopen("C:\\Ctrl\\out.txt", "wt");  // no line-end translation
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb\r\n", f);
  std::fclose(f);
  EXPECT_EQ(drive_.Read("Ctrl/out.txt"), "a\nb\r\n");

  EXPECT_EQ(w32::fopen("C:\\Ctrl\\none.txt", "rb"), nullptr);
  EXPECT_EQ(w32::fopen("\\\\server\\x", "rb"), nullptr);
  EXPECT_EQ(w32::_access("c:\\ctrl\\ctrlfile.ini", 0), 0);
  EXPECT_EQ(w32::_access("c:\\ctrl\\none", 0), -1);
  EXPECT_EQ(w32::rename("C:\\Ctrl\\out.txt", "C:\\Ctrl\\CtrlFile.ini"), -1);  // never replaces
  EXPECT_EQ(w32::rename("C:\\Ctrl\\out.txt", "C:\\Ctrl\\new.txt"), 0);
  EXPECT_EQ(w32::remove("C:\\ctrl\\NEW.TXT"), 0);
  EXPECT_EQ(w32::_mkdir("C:\\Made"), 0);
  EXPECT_EQ(w32::_rmdir("C:\\made"), 0);
  EXPECT_EQ(w32::_unlink("C:\\Ctrl\\ctrlfile.ini"), 0);
  EXPECT_FALSE(drive_.Exists("Ctrl/CtrlFile.ini"));
}

}  // namespace
}  // namespace w32

// The folder picker through the test kit, on a temporary drive C:.
#include "config/dlg_get_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_wnet.h"

namespace {

using namespace w32;

TEST(FolderPickerText, FormatAndParse) {
  EXPECT_EQ(std::string(FormatItemText("PROGRAM FILES")), "Program files");
  EXPECT_EQ(std::string(FormatItemText("MyDocs")), "MyDocs");
  EXPECT_EQ(std::string(FormatItemText("C:")), "C:");
  struct Case {
    const char* path;
    std::vector<const char*> parts;  // levels 0.. until false
  };
  for (const Case& c : {Case{"C:\\Program Files\\Video", {"C:", "Program Files", "Video"}},
                        Case{"\\\\server\\share", {"", "", "server", "share"}}}) {
    CString out;
    size_t level = 0;
    for (; ParsePath(c.path, static_cast<int>(level), &out); ++level) {
      ASSERT_LT(level, c.parts.size()) << c.path;
      EXPECT_EQ(std::string(out), c.parts[level]) << c.path << " " << level;
    }
    EXPECT_EQ(level, c.parts.size()) << c.path;
  }
  char* copy = MakeObjectDynamic("share");
  EXPECT_STREQ(copy, "share");
  delete[] copy;
  EXPECT_EQ(MakeObjectDynamic(nullptr), nullptr);
}

class FolderPickerTest : public ::testing::Test {
 protected:
  HWND Run(CDlgGetPath* dlg) {
    ui_ = std::make_unique<testkit::UiThread>([dlg] { return dlg->DoModal(); });
    HWND h = desk_.WaitFor("#32770", "Destination Path");
    desk_.WaitIdle();
    return h;
  }
  testkit::Desktop desk_;
  testkit::TempDrive drive_;
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(FolderPickerTest, ExpandSelectAndReturnThePath) {
  drive_.Write("RECORDS/keep.txt", "x");
  drive_.Write("Empty/.hidden/x", "x");
  std::filesystem::remove_all(drive_.Root() + "/Empty/.hidden");
  CDlgGetPath dlg;
  dlg.SetPath("C:\\start\\");
  HWND h = Run(&dlg);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dlg.m_ImageList.GetImageCount(), 15);
  CTreeCtrl& tree = dlg.m_Tree;
  HTREEITEM c = tree.GetRootItem();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(tree.GetItemText(c)), "C:");
  // Selecting the network item disables OK.
  tree.SelectItem(dlg.m_hNetworkRoot);
  desk_.WaitIdle();
  EXPECT_FALSE(desk_.Enabled(GetDlgItem(h, IDOK)));
  tree.Expand(dlg.m_hNetworkRoot, TVE_EXPAND);  // no provider: no children
  TVITEMA item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = dlg.m_hNetworkRoot;
  tree.GetItem(&item);
  EXPECT_EQ(item.cChildren, 0);
  // Drive C: lists its folders, shown capitalised, returned as on disk.
  tree.Expand(c, TVE_EXPAND);
  desk_.WaitIdle();
  EXPECT_TRUE(desk_.Enabled(GetDlgItem(h, IDOK)));
  std::vector<std::string> names;
  HTREEITEM records = nullptr, empty = nullptr;
  for (HTREEITEM i = tree.GetChildItem(c); i; i = tree.GetNextSiblingItem(i)) {
    names.emplace_back(tree.GetItemText(i));
    if (names.back() == "Records") records = i;
    if (names.back() == "Empty") empty = i;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Empty", "Records"}));
  ASSERT_NE(empty, nullptr);
  tree.Expand(empty, TVE_EXPAND);
  item.hItem = empty;
  tree.GetItem(&item);
  EXPECT_EQ(item.cChildren, 0);  // an empty folder loses its button
  tree.SelectItem(records);
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui_->Join(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPath()), "C:\\RECORDS\\");
}

TEST_F(FolderPickerTest, OkWithoutSelectionReturnsTheStartPath) {
  CDlgGetPath dlg;
  dlg.SetPath("C:\\start\\");
  HWND h = Run(&dlg);
  ASSERT_NE(h, 0u);
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui_->Join(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPath()), "C:\\start\\");
}

// The item images come from the strip the skin generator drew beside the
// program; without it the tree shows its items without images.
TEST_F(FolderPickerTest, ItemImagesFromTheProgramFolder) {
  HBITMAP strip = LoadFolderPickerImages();
  ASSERT_NE(strip, 0u) << kFolderPickerImageFile << " beside the test";
  BITMAP bm{};
  GetObject(strip, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 15 * 17);
  EXPECT_EQ(bm.bmHeight, 16);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, strip);
  const struct {
    int x, y;
    COLORREF colour;
  } pixels[] = {
      {0, 0, 0xFFFFFF},              // the mask colour
      {3, 4, 0x40D0F0},              // image 0: a folder's tab
      {10, 4, 0xFFFFFF},             // beside the tab
      {10, 13, 0x40D0F0},            // the folder's body
      {2 * 17 + 2, 3, 0x808080},     // image 2: a plain box
      {14 * 17 + 14, 13, 0x000080},  // the last image
      {14 * 17 + 15, 13, 0xFFFFFF},
  };
  for (const auto& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(strip);

  fs::OverrideModuleFileName("C:\\elsewhere\\client");
  CDlgGetPath dlg;
  HWND h = Run(&dlg);
  fs::OverrideModuleFileName("");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dlg.m_ImageList.GetImageCount(), 0);
  EXPECT_EQ(SendMessage(dlg.m_Tree.m_hWnd, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
  HTREEITEM c = dlg.m_Tree.GetRootItem();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(dlg.m_Tree.GetItemText(c)), "C:");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui_->Join(), IDCANCEL);
}

TEST_F(FolderPickerTest, MountedVolumesAreDrivesOfTheirKind) {
  drive_.Write("mounts",
               "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n"
               "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
               "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
               "server:/export /mnt/nfs nfs4 rw 0 0\n");
  fs::SetMountTable(drive_.Root() + "/mounts");
  EXPECT_EQ(GetDriveType("Z:\\media\\usb stick\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType("Z:\\media\\cdrom\\"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveType("Z:\\mnt\\nfs\\"), DRIVE_REMOTE);
  EXPECT_EQ(GetDriveType("Z:\\proc\\"), DRIVE_NO_ROOT_DIR);
  CDlgGetPath dlg;
  HWND h = Run(&dlg);
  ASSERT_NE(h, 0u);
  std::vector<std::pair<std::string, int>> top;
  for (HTREEITEM i = dlg.m_Tree.GetRootItem(); i; i = dlg.m_Tree.GetNextSiblingItem(i)) {
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = i;
    dlg.m_Tree.GetItem(&item);
    top.emplace_back(dlg.m_Tree.GetItemText(i), item.iImage);
  }
  const std::vector<std::pair<std::string, int>> expected = {{"C:", 3},
                                                             {"Network Neighborhood", 7},
                                                             {"Z:", 3},
                                                             {"Z:\\media\\cdrom", 5},
                                                             {"Z:\\media\\usb stick", 2},
                                                             {"Z:\\mnt\\nfs", 4}};
  EXPECT_EQ(top, expected);
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui_->Join(), IDCANCEL);
  fs::SetMountTable("");
}

TEST_F(FolderPickerTest, NetworkNeighborhoodThroughTheProvider) {
  testkit::ScriptedNetwork net;
  wnet::Resource domain;
  domain.displayType = RESOURCEDISPLAYTYPE_DOMAIN;
  domain.remoteName = "WORKGROUP";
  net.Add("", {domain});
  // More servers than one 16384-byte buffer holds.
  std::vector<wnet::Resource> servers;
  for (int i = 0; i < 300; ++i) {
    wnet::Resource server;
    server.displayType = RESOURCEDISPLAYTYPE_SERVER;
    server.remoteName = "\\\\SERVER" + std::to_string(1000 + i);
    server.comment = std::string(40, 'c');
    servers.push_back(server);
  }
  net.Add("WORKGROUP", servers);
  wnet::Resource share;
  share.displayType = RESOURCEDISPLAYTYPE_SHARE;
  share.remoteName = "\\\\SERVER1000\\video";
  net.Add("\\\\SERVER1000", {share});
  CDlgGetPath dlg;
  HWND h = Run(&dlg);
  ASSERT_NE(h, 0u);
  CTreeCtrl& tree = dlg.m_Tree;
  tree.Expand(dlg.m_hNetworkRoot, TVE_EXPAND);
  HTREEITEM group = tree.GetChildItem(dlg.m_hNetworkRoot);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(std::string(tree.GetItemText(group)), "Workgroup");
  tree.Expand(group, TVE_EXPAND);
  int count = 0;
  for (HTREEITEM i = tree.GetChildItem(group); i; i = tree.GetNextSiblingItem(i)) ++count;
  EXPECT_EQ(count, 300);
  HTREEITEM server = tree.GetChildItem(group);
  EXPECT_EQ(std::string(tree.GetItemText(server)), "Server1000");
  tree.SelectItem(server);
  desk_.WaitIdle();
  EXPECT_FALSE(desk_.Enabled(GetDlgItem(h, IDOK)));  // a server is a container
  tree.Expand(server, TVE_EXPAND);
  HTREEITEM video = tree.GetChildItem(server);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(std::string(tree.GetItemText(video)), "video");
  tree.SelectItem(video);
  desk_.WaitIdle();
  EXPECT_TRUE(desk_.Enabled(GetDlgItem(h, IDOK)));
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui_->Join(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPath()), "\\\\SERVER1000\\video\\");
}

// Reading an item's children shows the wait cursor; the cursor comes back after.
TEST_F(FolderPickerTest, WaitCursorWhileAnItemExpands) {
  HCURSOR during = 0;
  auto previous = wnet::SetProvider([&](DWORD, const NETRESOURCEA*, DWORD*) {
    during = GetCursor();
    return std::vector<wnet::Resource>{};
  });
  CDlgGetPath dlg;
  HWND h = Run(&dlg);
  ASSERT_NE(h, 0u);
  const HCURSOR before = GetCursor();
  dlg.m_Tree.Expand(dlg.m_hNetworkRoot, TVE_EXPAND);
  desk_.WaitIdle();
  wnet::SetProvider(std::move(previous));
  EXPECT_EQ(during, LoadCursor(0, IDC_WAIT));
  EXPECT_EQ(GetCursor(), before);
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui_->Join(), IDCANCEL);
}

}  // namespace

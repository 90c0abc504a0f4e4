#include "archive/network_backup.h"

#include "config/stand_in_page.h"

DownloadFilePage::DownloadFilePage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "Network Backup");
}

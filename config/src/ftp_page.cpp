#include "config/ftp_page.h"

#include "config/stand_in_page.h"

FTPPropertyPage::FTPPropertyPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "FTP"); }

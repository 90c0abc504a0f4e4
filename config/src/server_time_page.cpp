#include "config/server_time_page.h"

#include "config/stand_in_page.h"

CSNTPPage::CSNTPPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Server Time Config"); }

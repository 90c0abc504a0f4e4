#include "config/dvr_date_page.h"

#include "config/stand_in_page.h"

DVRDatePage::DVRDatePage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Date"); }

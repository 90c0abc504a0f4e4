#include "config/dvr_record_page.h"

#include "config/stand_in_page.h"

DVRRecordPage::DVRRecordPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Record Setting"); }

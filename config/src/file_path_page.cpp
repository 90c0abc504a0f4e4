#include "config/file_path_page.h"

#include "config/stand_in_page.h"

RecordPage::RecordPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "File Path"); }

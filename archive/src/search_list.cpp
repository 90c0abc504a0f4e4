#include "archive/search_list.h"

#include "config/stand_in_page.h"

CEventPage::CEventPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Search List"); }

#include "config/ddns_page.h"

#include "config/stand_in_page.h"

CDNSPage::CDNSPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "DDNS"); }

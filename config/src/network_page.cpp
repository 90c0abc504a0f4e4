#include "config/network_page.h"

#include "config/stand_in_page.h"

NetworkConfigPage::NetworkConfigPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Network"); }

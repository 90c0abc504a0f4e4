#include "config/device_page.h"

#include "config/stand_in_page.h"

DevicePage::DevicePage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Device"); }

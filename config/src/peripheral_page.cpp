#include "config/peripheral_page.h"

#include "config/stand_in_page.h"

CPeripheralPage::CPeripheralPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Peripheral"); }

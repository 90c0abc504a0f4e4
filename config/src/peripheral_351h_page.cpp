#include "config/peripheral_351h_page.h"

#include "config/stand_in_page.h"

C35HPeripheral::C35HPeripheral() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Peripheral"); }

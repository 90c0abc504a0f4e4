#include "config/detection_page.h"

#include "config/stand_in_page.h"

DetectionPage::DetectionPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Detection"); }

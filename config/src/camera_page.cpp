#include "config/camera_page.h"

#include "config/stand_in_page.h"

CameraPage::CameraPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "DVR"); }

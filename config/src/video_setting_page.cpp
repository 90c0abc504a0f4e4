#include "config/video_setting_page.h"

#include "config/stand_in_page.h"

CSetIxtalCmdPage::CSetIxtalCmdPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "Video Setting");
}

#include "config/online_user_page.h"

#include "config/stand_in_page.h"

COnlineUserPage::COnlineUserPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "Online User Info");
}

#include "config/account_page.h"

#include "config/stand_in_page.h"

AccountPropertyPage::AccountPropertyPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "Account");
}

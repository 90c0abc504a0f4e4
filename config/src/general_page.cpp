#include "config/general_page.h"

#include "config/stand_in_page.h"

ToolBoxPropertyPage::ToolBoxPropertyPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "General");
}

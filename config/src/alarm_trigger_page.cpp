#include "config/alarm_trigger_page.h"

#include "config/stand_in_page.h"

CAlarmTriggerPage::CAlarmTriggerPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "R.E.T.R.");
}

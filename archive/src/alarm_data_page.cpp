#include "archive/alarm_data_page.h"

#include "config/stand_in_page.h"

AlarmDataPage::AlarmDataPage() : CPropertyPage("Alarm List") {
  RegisterStandInPage(0, "Alarm List");
}

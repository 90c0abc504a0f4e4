#include "config/alarm_page.h"

#include "config/stand_in_page.h"

AlarmPropertyPage::AlarmPropertyPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Alarm"); }

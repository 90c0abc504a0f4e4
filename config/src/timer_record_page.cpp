#include "config/timer_record_page.h"

#include "config/stand_in_page.h"

TimerRecordPage::TimerRecordPage() : CPropertyPage(IDD) {
  RegisterStandInPage(IDD, "Timer Record");
}

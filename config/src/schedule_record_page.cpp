#include "config/schedule_record_page.h"

#include "config/stand_in_page.h"

CScheduleRecordPage::CScheduleRecordPage() : CPropertyPage() {}

#include "config/mail_page.h"

#include "config/stand_in_page.h"

MailPropertyPage::MailPropertyPage() : CPropertyPage(IDD) { RegisterStandInPage(IDD, "Mail"); }

#include "config/general_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"

ToolBoxPropertyPage::ToolBoxPropertyPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  m_strTitle = LoadedTitle();
  m_strChannel1Name = LoadedChannelName(0);
  m_strChannel2Name = LoadedChannelName(1);
  RegisterStandInPage(IDD, "General");
}

#include "liveview/function_button_group.h"

CFunctionButtonGroup::CFunctionButtonGroup() = default;

CFunctionButtonGroup::~CFunctionButtonGroup() = default;

int CFunctionButtonGroup::SetButtonPressed(unsigned mask, int image) {
  if (mask & kLinkButton)
    m_nLinkImage = image;
  else if (mask & kRecordButton)
    m_nRecordImage = image;
  return 1;
}

int CFunctionButtonGroup::ButtonImage(unsigned flag) const {
  return flag & kLinkButton     ? m_nLinkImage.load()
         : flag & kRecordButton ? m_nRecordImage.load()
                                : 0;
}

#include "liveview/channel_bar.h"

CChannelBar::CChannelBar() = default;

CChannelBar::~CChannelBar() = default;

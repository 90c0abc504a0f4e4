#include "liveview/function_button_group.h"

CFunctionButtonGroup::CFunctionButtonGroup() = default;

CFunctionButtonGroup::~CFunctionButtonGroup() = default;

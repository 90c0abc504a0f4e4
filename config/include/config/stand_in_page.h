// The empty 230 x 130-unit page template a settings page starts from until
// its controls are built: a child dialog with the page's title as caption.
#pragma once

#include "w32/base.h"

// Registers the template under the dialog id (or, with id 0, under the title
// as its name), once for each id and title.
void RegisterStandInPage(w32::UINT id, const char* title);

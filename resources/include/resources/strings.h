// The system's string table.
#pragma once

// Registers every text of the system's string table with the layer
// (w32::RegisterString), so LoadString and CString::LoadString find them.
// Start-up calls it once; later calls do nothing.
void RegisterSystemStrings();

// Number of entries in the table (for tests).
unsigned SystemStringCount();

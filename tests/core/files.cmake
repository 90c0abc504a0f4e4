# Settings file, text helpers, common utilities, string table, trace logs.
nvr_add_test(core_files_test
  SOURCES files_helpers_test.cpp files_setting_ini_test.cpp
  LIBS nvr_core)
nvr_add_test(core_trace_log_test
  SOURCES files_trace_log_test.cpp
  LIBS nvr_core
  LABELS threads)

# The process threads: the kernel mailbox, the life-time count and the re-login.
# Not yet run under ThreadSanitizer: a rebuild after a rebuild that did not
# answer can free the recorders' events while the earlier build's manual
# recorder thread still waits on them (reported there now and then); the
# rebuild must end those threads first.
nvr_add_test(core_process_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_threads_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib)

# The process threads: the kernel mailbox, the life-time count and the re-login.
nvr_add_test(core_process_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_threads_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib
  LABELS threads)

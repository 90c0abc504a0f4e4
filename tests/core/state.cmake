# The shared state, its buffers and semaphores, and the login exchange.
nvr_add_test(core_app_state_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_state_test.cpp
  LIBS nvr_core nvr_resources)
nvr_add_test(core_login_exchange_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_exchange_test.cpp
  LIBS nvr_core dvr_emulator_lib
  LABELS threads)

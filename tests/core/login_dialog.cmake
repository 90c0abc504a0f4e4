# The login dialog and the start-up, through the test kit against the emulator.
nvr_add_test(core_login_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_dialog_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib platform_testkit
  LABELS threads)
if(TARGET core_login_dialog_test)
  nvr_add_skins(core_login_dialog_test)
  nvr_add_key_file(core_login_dialog_test)
endif()

# The login dialog's tools: connect dialog and Login worker, address book,
# device search, copy program and the dialogs nothing opens.
nvr_add_test(core_connect_dlg_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/connect_dlg_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib platform_testkit
  LABELS threads)
nvr_add_test(core_address_book_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_book_test.cpp
  LIBS nvr_core nvr_resources platform_testkit)
nvr_add_test(core_device_search_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_search_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib platform_testkit
  LABELS threads)
nvr_add_test(core_copy_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/copy_program_test.cpp
  LIBS nvr_core nvr_resources platform_testkit)
if(TARGET core_copy_program_test)
  nvr_add_skins(core_copy_program_test)
  nvr_add_key_file(core_copy_program_test)
  nvr_add_alarm_sound(core_copy_program_test)
endif()
nvr_add_test(core_unreferenced_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unreferenced_dialogs_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib platform_testkit
  LABELS threads)
if(TARGET core_unreferenced_dialogs_test)
  nvr_add_skins(core_unreferenced_dialogs_test)
endif()
nvr_add_test(core_login_tools_hooks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_tools_hooks_test.cpp
  LIBS nvr_core nvr_resources dvr_emulator_lib platform_testkit
  LABELS threads)
if(TARGET core_login_tools_hooks_test)
  nvr_add_skins(core_login_tools_hooks_test)
  nvr_add_key_file(core_login_tools_hooks_test)
endif()

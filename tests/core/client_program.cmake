# The client program itself (<build>/nvr-client with its program folder),
# run as a user runs it: on a private Xvfb server, logged in to the emulator
# by XTEST key presses (xdotool), and ended by what ends a desktop program.
nvr_add_test(core_client_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_program_test.cpp
  LIBS nvr_x_display_kit nvr_core dvr_emulator_lib
  LABELS program)
if(TARGET core_client_program_test AND TARGET nvr-client)
  # A dynamic backup download starts the stub player of tests/archive/player.
  add_dependencies(core_client_program_test nvr-client stub_player)
  target_compile_definitions(core_client_program_test PRIVATE
    NVR_CLIENT_FOLDER="$<TARGET_FILE_DIR:nvr-client>"
    STUB_PLAYER="$<TARGET_FILE:stub_player>")
endif()

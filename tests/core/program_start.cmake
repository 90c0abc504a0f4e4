# The built client program itself, started as a process under a private Xvfb
# server: from another folder, and from a copy made by the copy program.
find_package(X11)
if(TARGET nvr-client AND X11_FOUND AND X11_XTest_FOUND)
  nvr_add_test(core_program_start_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_start_test.cpp
    LIBS nvr_x_display_kit nvr_core nvr_resources dvr_emulator_lib platform_testkit)
endif()
if(TARGET core_program_start_test)
  target_compile_definitions(core_program_start_test PRIVATE
    NVR_CLIENT_PROGRAM="$<TARGET_FILE:nvr-client>")
  add_dependencies(core_program_start_test nvr-client)
endif()

# Sockets, the CGI request builder, the command transport and ICMP echo.
nvr_add_test(core_cgi_request_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cgi_request_test.cpp
  LIBS nvr_core)
nvr_add_test(core_ping_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ping_test.cpp
  LIBS nvr_core
  LABELS threads)
nvr_add_test(core_blocking_socket_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/blocking_socket_test.cpp
  LIBS nvr_core
  LABELS threads)
nvr_add_test(core_transport_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transport_test.cpp
  LIBS nvr_core dvr_emulator_lib
  LABELS threads)

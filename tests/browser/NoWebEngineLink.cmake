# Fails when the editor executable links Qt WebEngine itself: the engine
# belongs in the browser library that is loaded after start-up.
execute_process(COMMAND readelf -d ${EXECUTABLE} OUTPUT_VARIABLE needed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${EXECUTABLE}")
endif()
if(NOT needed MATCHES "Qt6Widgets")
  message(FATAL_ERROR "no Qt libraries among the needed libraries of ${EXECUTABLE}:\n${needed}")
endif()
if(needed MATCHES "WebEngine")
  message(FATAL_ERROR "${EXECUTABLE} links Qt WebEngine:\n${needed}")
endif()

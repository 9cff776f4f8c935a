target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniProfile.h
  ${CMAKE_CURRENT_LIST_DIR}/IniProfile.cpp
)

target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsValues.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentFormat.h
  ${CMAKE_CURRENT_LIST_DIR}/DocumentFormat.cpp
)

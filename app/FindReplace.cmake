target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextSearch.h
  ${CMAKE_CURRENT_LIST_DIR}/TextSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindReplace.h
  ${CMAKE_CURRENT_LIST_DIR}/FindReplace.cpp
)

larkspire_qtest(find_replace_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FindReplaceTest.cpp
  LIBS app)

larkspire_gtest(SettingsValuesTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsValuesTest.cpp
  LIBS app platform)
larkspire_gtest(DocumentFormatTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocumentFormatTest.cpp
  LIBS app)

# The page-API modules' tests (included by shell/tests/CMakeLists.txt).
add_executable(page_api_tests
  ${CMAKE_CURRENT_LIST_DIR}/calls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scope_test.cpp
)
target_link_libraries(page_api_tests PRIVATE shell GTest::gtest_main)
target_include_directories(page_api_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../src ${CMAKE_CURRENT_LIST_DIR}/..)
quillo_add_gtest(page_api_tests)

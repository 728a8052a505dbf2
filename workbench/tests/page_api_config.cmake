# The workbench's page-API allowlist (included by workbench/tests/CMakeLists.txt).
add_executable(workbench_page_api_tests ${CMAKE_CURRENT_LIST_DIR}/page_api_config_test.cpp)
target_link_libraries(workbench_page_api_tests PRIVATE workbench_core GTest::gtest_main)
target_include_directories(workbench_page_api_tests PRIVATE ${PROJECT_SOURCE_DIR}/shell/src)
quillo_add_gtest(workbench_page_api_tests)

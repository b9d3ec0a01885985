# Test helpers: qel_add_gtest(NAME SOURCES ... LIBS ...) builds a GoogleTest program.
# Natively its cases are discovered one by one; on Windows builds the whole program
# runs as one test under Wine (through CMAKE_CROSSCOMPILING_EMULATOR).
if(WIN32)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # gtest itself is not held to our warning level.
  foreach(t gtest gtest_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
  set(QEL_GTEST_LIBS gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(QEL_GTEST_LIBS GTest::gtest GTest::gtest_main)
endif()

function(qel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${QEL_GTEST_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# qel_add_fuzz_target(NAME SOURCE LIBRARY) builds a libFuzzer program with clang on POSIX
# only; tests/fuzz/run-smoke.sh builds and runs every one. SOURCE defines FuzzOneInput;
# the shared entry around it catches fatal exits (tests/support/fuzz_entry.h).
function(qel_add_fuzz_target name source library)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT WIN32)
    add_executable(${name} ${source} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_entry.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${library} qel_script qel_shell)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

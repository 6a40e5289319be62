# Build helpers shared by every folder. A folder's CMakeLists.txt calls these; its
# sources are collected by glob, so adding a file never edits a shared build file.

# trh_library(<folder-name> [DEPS targets...])
# Builds the static library trh_<name> from every .cpp/.c below the calling folder.
function(trh_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    add_library(trh_${name} INTERFACE)
    target_include_directories(trh_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(trh_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(trh_${name} STATIC ${srcs})
  target_include_directories(trh_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(trh_${name} PUBLIC ${ARG_DEPS})
endfunction()

# trh_test(<name> [LIBS targets...])
# One GoogleTest executable <name>_tests from every .cpp below the calling folder.
function(trh_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} trh_testsupport GTest::gtest GTest::gmock)
  # GoogleTest's headers are most of a small test file's compile time: every test
  # executable uses the one precompiled header of the test support library.
  target_precompile_headers(${name}_tests REUSE_FROM trh_testsupport)
  include(GoogleTest)
  # No compile definition names a folder of the clone (such as the source folder): the
  # objects stay the same in every clone, so the compiler cache serves them all.
  set(test_env ENVIRONMENT "TRH_TEST=1")
  if(TRH_SANITIZE STREQUAL "address")
    # System libraries keep process-wide caches until exit; LeakSanitizer skips those listed
    # in the suppressions file. Options already set in LSAN_OPTIONS stay.
    list(APPEND test_env ENVIRONMENT_MODIFICATION
         "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  # Suites named "...Gui" need a display: they carry the label gui, take turns on the one
  # display (the pointer and the focus are shared) and run in the Japanese interface language;
  # their test session pins the other window-system settings (GDK_BACKEND=x11,
  # GTK_THEME=Adwaita, NO_AT_BRIDGE=1, the test fonts). Without a display they skip with a reason.
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Gui.*:*Gui/*"
    PROPERTIES ${test_env})
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "*Gui.*:*Gui/*" TEST_LIST ${name}_gui_tests
    PROPERTIES ${test_env} LABELS gui RESOURCE_LOCK display
    ENVIRONMENT LANG=ja_JP.UTF-8)
endfunction()

# trh_bench(<name> [LIBS targets...])
# One Google Benchmark executable bench_<name> from every .cpp below the calling folder.
function(trh_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(bench_${name} ${srcs})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# trh_add_child_folders(): adds every child folder of the calling folder that has a
# CMakeLists.txt, in name order (tests/<folder>, bench/<folder>). tests/fuzz is left to the
# top level: it is built only for fuzzing, with another compiler.
function(trh_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND NOT child STREQUAL "fuzz"
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

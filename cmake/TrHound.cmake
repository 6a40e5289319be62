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
  trh_precompile_system_headers(trh_${name})
endfunction()

# trh_precompile_system_headers(<target>): the system headers that nearly every file includes
# (cmake/TrhPrecompiled.h), parsed once per target instead of once per file, for a target of
# many files (for a few the precompiled header costs more than it saves). The fuzz build
# (clang, rarely run) does without.
function(trh_precompile_system_headers target)
  get_target_property(srcs ${target} SOURCES)
  list(LENGTH srcs count)
  if(count GREATER_EQUAL 8 AND NOT TRH_FUZZ)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/TrhPrecompiled.h)
  endif()
endfunction()

# Test files (<Topic>Test.cpp) can be compiled in batches: the headers that a batch's files
# share are parsed once. Each file of a batch sits in a namespace of its own
# (cmake/TrhTestBatch.cmake), so helpers of the same name in two files do not clash and a
# file reads as when compiled alone. Other files (helpers that define what a header
# declares, hooks with C linkage) and those named in ALONE (one that specialises a template
# of another namespace, say) are compiled by themselves. TRH_TEST_BATCH=1, the default, keeps
# every file apart, so that editing one test file recompiles only that file; scripts/test
# (fresh clones, CI) builds with batches. Test code is built at -Og; the libraries under test
# keep the build type's level.
set(TRH_TEST_BATCH 1 CACHE STRING "Test files compiled together, at most on average (1: each alone)")
set(TRH_TEST_OPT "-Og" CACHE STRING "Optimisation of test code (empty: the build type's)")

# _trh_test_batches(<out-var> <batched-var> <target> <sources>...): the sources grouped into
# batch files in the binary folder (<out-var>: the batch files; <batched-var>: the sources
# that they include; a source alone in its batch is in neither). A file's batch follows
# from a hash of its path modulo a power of two, so adding a file changes one batch and the
# others keep their compiler-cache entries.
function(_trh_test_batches out batched_out target)
  set(srcs ${ARGN})
  list(LENGTH srcs count)
  set(buckets 1)
  while(buckets LESS 4096)
    math(EXPR per "(${count} + ${buckets} - 1) / ${buckets}")
    if(per LESS_EQUAL TRH_TEST_BATCH)
      break()
    endif()
    math(EXPR buckets "${buckets} * 2")
  endwhile()
  set(used)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(MD5 hash ${rel})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR bucket "0x${hash} % ${buckets}")
    list(APPEND members_${bucket} ${rel})
    list(APPEND used ${bucket})
  endforeach()
  list(REMOVE_DUPLICATES used)
  list(SORT used COMPARE NATURAL)
  set(result)
  set(batched)
  set(script ${PROJECT_SOURCE_DIR}/cmake/TrhTestBatch.cmake)
  foreach(bucket IN LISTS used)
    list(LENGTH members_${bucket} size)
    if(size EQUAL 1)
      continue()
    endif()
    list(SORT members_${bucket})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
    set(inputs)
    foreach(rel IN LISTS members_${bucket})
      list(APPEND inputs ${PROJECT_SOURCE_DIR}/${rel})
    endforeach()
    list(APPEND batched ${inputs})
    # The member list is a file, rewritten only when it changes; the batch is written at
    # build time from the members' current include lines.
    string(REPLACE ";" "\n" text "${members_${bucket}}")
    file(CONFIGURE OUTPUT ${dir}/batch${bucket}.txt CONTENT "${text}\n" @ONLY)
    add_custom_command(OUTPUT ${dir}/batch${bucket}.cpp
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLIST=${dir}/batch${bucket}.txt
              -DOUT=${dir}/batch${bucket}.cpp -P ${script}
      DEPENDS ${script} ${dir}/batch${bucket}.txt ${inputs}
      COMMENT "" VERBATIM)
    list(APPEND result ${dir}/batch${bucket}.cpp)
  endforeach()
  # The batches are written by a target of their own: a custom command of the test target
  # would wait for every library that the test target links.
  add_custom_target(${target}_batches DEPENDS ${result})
  set(${out} ${result} PARENT_SCOPE)
  set(${batched_out} ${batched} PARENT_SCOPE)
endfunction()

# trh_test(<name> [LIBS targets...] [ALONE files...])
# One GoogleTest executable <name>_tests from every .cpp below the calling folder; files
# named in ALONE (relative to the folder) are never put in a batch.
function(trh_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;ALONE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(TRH_TEST_BATCH GREATER 1)
    set(alone)
    foreach(file IN LISTS ARG_ALONE)
      list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set(together ${srcs})
    list(FILTER together INCLUDE REGEX "Test\\.cpp$")
    if(alone)
      list(REMOVE_ITEM together ${alone})
    endif()
    _trh_test_batches(batch_files batched ${name}_tests ${together})
    # Files in a batch stay listed, not compiled by themselves, so that tools still see them.
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    set(rest ${srcs})
    if(batched)
      list(REMOVE_ITEM rest ${batched})
    endif()
    set(srcs ${batch_files} ${batched} ${rest})
  endif()
  add_executable(${name}_tests ${srcs})
  if(TARGET ${name}_tests_batches)
    add_dependencies(${name}_tests ${name}_tests_batches)
  endif()
  if(TRH_TEST_OPT)
    target_compile_options(${name}_tests PRIVATE ${TRH_TEST_OPT})
  endif()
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
         "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
         # Tests of allocation failure ask for more than the machine has; the program meets
         # a null result, as it does outside the sanitizer.
         "ASAN_OPTIONS=string_append::allocator_may_return_null=1")
  endif()
  if(TRH_SANITIZE STREQUAL "thread")
    list(APPEND test_env ENVIRONMENT_MODIFICATION
         "TSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:allocator_may_return_null=1")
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
  trh_precompile_system_headers(bench_${name})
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

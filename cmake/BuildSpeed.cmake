# What keeps builds short: a compiler cache that hits from any clone folder, the mold
# linker when it is installed, line tables in place of full debug information unless a
# developer asks for it, and precompiled GoogleTest headers in the test executables.

# ccache with paths below the source folder made relative and the working folder left out
# of the key, so a clone in another folder (or another CI checkout) reuses the objects.
# The debug information then names files relative to the source folder.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_trh_launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_trh_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_trh_launcher})
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# mold links several times faster than the default linker; GCC takes it from 12.1 on.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM AND (CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR
                     (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)))
  add_link_options(-fuse-ld=mold)
endif()

# -DTRH_DEBUG_INFO=full gives full debug information (variables, types) to a RelWithDebInfo
# build; the default, line, keeps file and line of every instruction (stack traces,
# sanitizer reports, profiles) at a fraction of the compile time.
set(TRH_DEBUG_INFO "line" CACHE STRING "Debug information of RelWithDebInfo builds: line or full")
set_property(CACHE TRH_DEBUG_INFO PROPERTY STRINGS line full)
if(TRH_DEBUG_INFO STREQUAL "line")
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# wxWidgets compiles its users with 64-bit file offsets; every target does the same (no
# change on 64-bit Linux), so one precompiled header suits every test executable.
add_compile_definitions(_FILE_OFFSET_BITS=64)

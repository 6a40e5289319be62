# Every outside library the project uses, found once here and exposed as targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(GIF REQUIRED)
find_package(GLEW REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(SQLite3 QUIET)  # peer of the attribute-table benchmark

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango pangocairo pangoft2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
# ICU: the collation of the user locale in which attribute values are listed.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
# jxrlib (JPEG XR): its headers need its own defines, so only the one source that includes
# them compiles with its flags (graphics/CMakeLists.txt).
pkg_check_modules(JXR REQUIRED libjxr)
pkg_check_modules(EGL IMPORTED_TARGET egl)
pkg_check_modules(PROJ IMPORTED_TARGET proj)
# GEOS through its C API: oracle of the polygon rebuild tests and peer of its benchmark only.
pkg_check_modules(GEOS IMPORTED_TARGET geos)

find_library(QHULL_R_LIBRARY NAMES qhull_r)
find_path(QHULL_INCLUDE_DIR NAMES libqhull_r/libqhull_r.h)
if(QHULL_R_LIBRARY AND QHULL_INCLUDE_DIR)
  add_library(trh_qhull_r INTERFACE)
  target_link_libraries(trh_qhull_r INTERFACE ${QHULL_R_LIBRARY})
  target_include_directories(trh_qhull_r INTERFACE ${QHULL_INCLUDE_DIR})
endif()

# GeographicLib: geodesics where the iterative ellipsoid formula does not converge.
find_library(GEOGRAPHICLIB_LIBRARY NAMES Geographic GeographicLib REQUIRED)
find_path(GEOGRAPHICLIB_INCLUDE_DIR NAMES GeographicLib/Geodesic.hpp REQUIRED)
add_library(trh_geographiclib INTERFACE)
target_link_libraries(trh_geographiclib INTERFACE ${GEOGRAPHICLIB_LIBRARY})
target_include_directories(trh_geographiclib INTERFACE ${GEOGRAPHICLIB_INCLUDE_DIR})

# libuemf: the record layouts and checks of enhanced metafiles that background pictures store.
find_library(UEMF_LIBRARY NAMES uemf REQUIRED)
find_path(UEMF_INCLUDE_DIR NAMES uemf.h REQUIRED)
add_library(trh_uemf INTERFACE)
target_link_libraries(trh_uemf INTERFACE ${UEMF_LIBRARY})
target_include_directories(trh_uemf SYSTEM INTERFACE ${UEMF_INCLUDE_DIR})

# cpp-httplib: tests use it for an in-process server on 127.0.0.1. Debian ships it
# compiled, so its header declares what the library defines.
find_path(HTTPLIB_INCLUDE_DIR NAMES httplib.h)
find_library(HTTPLIB_LIBRARY NAMES cpp-httplib)
add_library(trh_httplib INTERFACE)
target_include_directories(trh_httplib INTERFACE ${HTTPLIB_INCLUDE_DIR})
if(HTTPLIB_LIBRARY)
  target_link_libraries(trh_httplib INTERFACE ${HTTPLIB_LIBRARY})
endif()

find_package(wxWidgets COMPONENTS webview gl aui ribbon propgrid xrc html adv core base)

# wxWidgets as one target, so that only the user-interface libraries see its flags.
if(wxWidgets_FOUND)
  add_library(trh_wx INTERFACE)
  target_include_directories(trh_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(trh_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(trh_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(trh_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

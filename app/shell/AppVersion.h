#pragma once
// The program's version numbers, from the build's project version (major, minor, build).
#ifndef TRH_APP_VERSION_MAJOR
#define TRH_APP_VERSION_MAJOR 0
#define TRH_APP_VERSION_MINOR 0
#define TRH_APP_VERSION_BUILD 0
#endif

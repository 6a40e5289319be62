#pragma once
// The program's four-part version number, fixed at build time.
#include <cstdint>

#ifndef TRH_VERSION_MAJOR
#define TRH_VERSION_MAJOR 0
#define TRH_VERSION_MINOR 0
#define TRH_VERSION_PATCH 0
#define TRH_VERSION_TWEAK 0
#endif

inline constexpr int32_t kXmlAppVersion[4] = {TRH_VERSION_MAJOR, TRH_VERSION_MINOR, TRH_VERSION_PATCH,
                                              TRH_VERSION_TWEAK};

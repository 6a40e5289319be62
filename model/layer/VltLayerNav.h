#pragma once
// Fixed sizes of the binary layer body (see VltLayerNav.cpp for the layout).
#include <cstdint>

inline constexpr int32_t kNavDirSize = 3104;
inline constexpr int32_t kNavInfoSize = 1176;
inline constexpr int32_t kNavDbDirSize = 468;
inline constexpr int32_t kNavImageDirSize = 176;
inline constexpr int32_t kNavRenderDirSize = 464;
inline constexpr int32_t kNavMeshHeadSize = 176;
inline constexpr int32_t kNavLinkBlockSize = 352;
inline constexpr int32_t kNavSecondCoordSize = 692;
inline constexpr int32_t kNavNodeRecordSize = 40;
inline constexpr int32_t kNavArcRecordSize = 88;
inline constexpr int32_t kNavPolRecordSize = 80;
inline constexpr int32_t kNavPntRecordSize = 36;
inline constexpr int32_t kNavNrmPntRecordSize = 76;
inline constexpr int32_t kNavUnionRecordSize = 32;
inline constexpr int32_t kNavFormat = 1792;

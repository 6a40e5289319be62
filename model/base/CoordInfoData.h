#pragma once
// The persistent record of a coordinate descriptor: which coordinate system an object's
// coordinates are in and which frame of it the object covers. It is copied whole between
// objects, embedded in the headers of other model files and written as it is, so its
// 692-byte little-endian layout (fields on 4-byte boundaries) is a file format; it is
// read and written field by field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/KwTypes.h"
#include "platform/KwBinary.h"

struct CoordInfoData {
  static constexpr size_t kSize = 692;
  // The older descriptor: everything up to and including PaperOrigin.
  static constexpr size_t kLegacySize = 420;

  // Coordinate types.
  enum : uint8_t { kTypeUnset = 0, kTypePlane = 1, kTypeDegrees = 2, kTypePaper = 3, kTypeUtm = 4 };
  // Datums.
  enum : uint8_t { kDatumTokyo = 0, kDatumJgd2000 = 1, kDatumJgd2011 = 2 };

  uint8_t Type = kTypePaper;                  // 0
  uint8_t JGD = kDatumTokyo;                  // 1
  uint16_t reserved2 = 0;                     // 2
  int32_t RectFrameMode = 0;                  // 4
  _FPOINT RectCorners[4] = {{0, 0, 0}, {0, 1500, 0}, {2000, 1500, 0}, {2000, 0, 0}};  // 8
  double RectResolution[2] = {1000, 1000};    // 104
  int32_t RectKei = 9;                        // 120
  int32_t UtmZone = 0;                        // 124
  double RectScaleDenomi = 2500;              // 128
  int32_t DegFrameMode = 0;                   // 136
  _FPOINT DegCorners[4] = {{139, 35 + 20.0 / 60, 0},
                           {139, 35 + 25.0 / 60, 0},
                           {139.125, 35 + 25.0 / 60, 0},
                           {139.125, 35 + 20.0 / 60, 0}};  // 140
  double DegPixelsPerDegree[2] = {80000, 120000};          // 236
  double HorizontalUnit = 0.125;                           // 252
  double VerticalUnit = 1.0 / 12;                          // 260
  double HorizontalPixel = 10000;                          // 268
  double VerticalPixel = 10000;                            // 276
  double DegScaleDenomi = 25000;                           // 284
  _FPOINT DegCenter{139.0625, 35.375, 0};                  // 292
  _FPOINT DegOriginUtm;                                    // 316
  double DegMetresPerDegree[2] = {0, 0};                   // 340
  double PaperSize[2] = {800, 600};                        // 356
  double PaperResolution[2] = {250, 250};                  // 372
  double PaperScaleDenomi = 2500;                          // 388
  _FPOINT PaperOrigin;                                     // 396
  double ZOffset = 0;                                      // 420
  double ZFactor = 0.001;                                  // 428
  double Tolerance = 1e-10;                                // 436
  int32_t FixedTolerance = 0;                              // 444
  int32_t FreeCorners = 0;                                 // 448
  int32_t Projection = 0;                                  // 452
  _FPOINT OrgPos;                                          // 456
  int32_t iEP = 1;                                         // 480
  double MO = 0.9999;                                      // 484
  std::array<uint8_t, 200> reserved492{};                  // 492

  // Exactly kSize bytes.
  void Write(KwBinaryWriter& out) const;
  std::array<uint8_t, kSize> ToBytes() const;
  // Reads kSize bytes; false (record unchanged) when fewer are left.
  bool Read(KwBinaryReader& in);
  bool FromBytes(std::span<const uint8_t> bytes);

  // Zeroes the point fields of a record embedded in another structure, leaving every
  // other byte as it was.
  static void InitData(CoordInfoData& data);
  // A record from the older 420-byte descriptor; z = (offset, factor) when given. The
  // caller recalculates.
  static void FromLegacy(CoordInfoData& out, std::span<const uint8_t, kLegacySize> legacy, const double* z);
  // Zeroes the point members of an older 420-byte descriptor held as bytes (its two corner
  // sets and its three single points), leaving every other byte as it was.
  static void InitLegacy(std::span<uint8_t, kLegacySize> legacy);
  // Same system and frame; a's tolerance decides nearness (flags as CoordInfo::IsSameSystem).
  static bool IsSame(const CoordInfoData& a, const CoordInfoData& b, int flags);
};

#pragma once
// An EPSG code (or a text holding one, such as "EPSG:6677" or an OGC URN) turned into what
// a coordinate descriptor needs: the Japanese plane rectangular zone or the UTM zone, the
// datum and the kind. Map-service clients, the GeoJSON reader, world files and the image
// georeference code share it.
#include <cstdint>
#include <string_view>

#include "platform/KwString.h"

struct EpsgProjection {
  enum : int32_t { kDatumTokyo = 0, kDatumJgd2000 = 1, kDatumJgd2011 = 2 };
  enum : int32_t { kNotRecognised = 0, kSupported = 1, kUnsupportedProjected = 2 };

  int32_t Code = 0;
  int32_t RectKei = 0;  // plane rectangular zone 1-19, 0 none
  int32_t UtmZone = 0;  // 0 none
  int32_t South = 0;    // 1 for a southern UTM code (northings with 10000000 m false northing)
  int32_t Datum = kDatumTokyo;
  int32_t IsWgs84 = 0;
  int32_t IsWgs72 = 0;
  int32_t IsGrs80Geographic = 0;
  int32_t IsWebMercator = 0;
  int32_t Valid = kNotRecognised;

  EpsgProjection() = default;
  void Clear() { *this = EpsgProjection(); }

  EpsgProjection& FromCode(int32_t code) {
    SetCode(code);
    return *this;
  }
  EpsgProjection& FromText(KwStringView text) {
    SetFromText(text);
    return *this;
  }
  int32_t SetCode(int32_t code);
  int32_t SetFromText(KwStringView text);
  int32_t FromTextA(std::string_view text);

  // Writes zone, datum, kind and projection into a coordinate descriptor record (any record
  // with the fields RectKei, UtmZone, JGD, Type and Projection). Only a supported code is
  // written: an unsupported projected code names no zone this system can use.
  template <class CoordBlock>
  int32_t ToCoordBlock(CoordBlock& block) const {
    if (Valid != kSupported) return Valid;
    block.RectKei = RectKei;
    block.UtmZone = UtmZone;
    block.JGD = static_cast<decltype(block.JGD)>(Datum);
    block.Type = static_cast<decltype(block.Type)>(RectKei <= 0 && UtmZone <= 0 ? 2 : 1);
    block.Projection = IsWebMercator ? 1 : 0;
    return Valid;
  }
};

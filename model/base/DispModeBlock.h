#pragma once
// The 520-byte block of a display mode: its drawing switches, two grid sets and the two
// display flag sets (current layer, other layers). The binary form stores it byte for
// byte; the display mode (model/render) holds one, and the layers read their flag sets
// when picking items.
#include <array>
#include <cstdint>

#include "foundation/KwTypes.h"

// Byte offsets of the 520-byte block; the binary form stores it byte for byte.
namespace DispModeBlockAt {
inline constexpr int Size = 0, Version = 4, Grid = 16, GridCross = 17, BkColor = 18, IndirectDraw = 19, Wai = 20,
                     WaLine = 21, BkPicture = 22, ChukiAlign = 23, GridCoord = 24, GridAuto = 25, AgencyTileMode = 26,
                     SemiCoordConv = 27, HideBpos = 29, Union = 30, ItemOptionBits = 31, InScreenText = 32,
                     QuickShape = 33, BackProject = 34, ScaleBar2 = 35, GridType = 36, GridTypeUsed = 37,
                     HMeshText = 38, EShapes = 39, GridSpace = 48, GridSpaceUsed = 72, Foreground = 96,
                     Background = 180, DrawLayerMode = 264, OverlayFlags = 265, GridExtra = 266, ShapeFlags = 270,
                     GridParams2 = 272;
}  // namespace DispModeBlockAt

// Byte indexes inside a DispFlagSet (84 bytes).
namespace DispFlagAt {
inline constexpr int ArcLine = 0, ArcVertex = 1, ArcArrow = 2, ArcAttrib = 3, TNode = 4, JNode = 5, NodeOption = 6,
                     NodeAttrib = 7, Pnt = 8, PntAttrib = 11, PolFill = 12, PolAttrib = 15, Frame = 16, Image = 17,
                     ScaleCtrl = 18;
}  // namespace DispFlagAt

struct DispModeBlock {
  static constexpr size_t kSize = 520;
  static constexpr size_t kFlagSetSize = 84;
  std::array<uint8_t, kSize> Bytes{};

  // The defaults of a new mode (version 5).
  void SetDefaults();
  uint8_t& operator[](int offset) { return Bytes[size_t(offset)]; }
  uint8_t operator[](int offset) const { return Bytes[size_t(offset)]; }
  int32_t GetInt(int offset) const;
  void SetInt(int offset, int32_t value);
  double GetDouble(int offset) const;
  void SetDouble(int offset, double value);
  _FPOINT GetPoint(int offset) const;
  void SetPoint(int offset, const _FPOINT& p);
  // A flag set's bytes: kForeground (current layer) or kBackground (all others).
  uint8_t* FlagSet(int setOffset) { return Bytes.data() + setOffset; }
  const uint8_t* FlagSet(int setOffset) const { return Bytes.data() + setOffset; }
  bool operator==(const DispModeBlock&) const = default;
};

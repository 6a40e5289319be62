#pragma once
// Scopes the background drawers open for one draw step: the overprint mode of one element
// kind, and the painter's view transform switched to another coordinate system. Both end
// with the scope, so a step that returns early never leaves the painter in either state.
#include <cstdint>

class CoordInfo;
class VltLayer;
class VltPaint;

// Overprint kinds of the background drawers (the kind picks the owner's key that may
// switch the margin off).
inline constexpr int32_t kOverPrintLayerImage = 6;
inline constexpr int32_t kOverPrintWideArea = 16;
inline constexpr int32_t kOverPrintHMesh = 26;
inline constexpr int32_t kOverPrintWebMaps = 36;
inline constexpr int32_t kOverPrintAuxImages = 46;
inline constexpr int32_t kOverPrintAgencyTiles = 56;
inline constexpr int32_t kOverPrintUrlTiles = 66;

class VltOverPrintScope {
 public:
  // `owner`: the object whose keys may switch the mode off (null: the painter's drawing
  // layer decides nothing, the project's settings stand).
  VltOverPrintScope(VltPaint& paint, VltLayer* owner, int32_t kind, int32_t flags);
  ~VltOverPrintScope();
  VltOverPrintScope(const VltOverPrintScope&) = delete;
  VltOverPrintScope& operator=(const VltOverPrintScope&) = delete;

 private:
  VltPaint& m_paint;
  int32_t m_flags;
};

// The painter's GDI+ context taken away for the scope when `suspend` holds, so that what
// is drawn meanwhile goes through plain GDI.
class VltGdiSuspendScope {
 public:
  VltGdiSuspendScope(VltPaint& paint, bool suspend);
  ~VltGdiSuspendScope();
  VltGdiSuspendScope(const VltGdiSuspendScope&) = delete;
  VltGdiSuspendScope& operator=(const VltGdiSuspendScope&) = delete;

 private:
  VltPaint& m_paint;
  bool m_on;
};

class VltCoordConversionScope {
 public:
  explicit VltCoordConversionScope(VltPaint& paint) : m_paint(paint) {}
  // The painter's view expressed in `info`'s system; negative when it cannot be.
  int32_t Begin(CoordInfo& info, int32_t flag);
  ~VltCoordConversionScope();
  VltCoordConversionScope(const VltCoordConversionScope&) = delete;
  VltCoordConversionScope& operator=(const VltCoordConversionScope&) = delete;

 private:
  VltPaint& m_paint;
};

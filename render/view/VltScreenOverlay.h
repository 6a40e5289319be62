#pragma once
// An image fixed to the screen rather than to the map (a logo, a legend, a title picture),
// placed by an anchor on the screen, an anchor on the image, a size and a rotation, each
// coordinate with its unit, and stored as one binary block of the project.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class KwGdiContext;
namespace gfx {
class DC;
}

// The next value of the process-wide serial shared by screen overlays and background
// pictures; the first is 1.
int32_t VltNextPictureSerial();

class VltScreenOverlay : public VltBlockData {
 public:
  // Units of an anchor or size coordinate; any other value acts as a fraction.
  enum : int32_t { kFraction = 0, kPixels = 1, kInsetPixels = 2 };
  static constexpr int32_t kHeaderSize = 636;

  VltScreenOverlay();
  ~VltScreenOverlay() override;

  void SetName(const KwString& name) { Name = name; }
  const KwString& GetName() const { return Name; }
  void SetImageRef(const KwString& ref) { ImageRef = ref; }
  const KwString& GetImageRef() const { return ImageRef; }
  void SetOverlayXY(double x, double y) { OverlayX = x, OverlayY = y; }
  void SetOverlayUnits(int32_t x, int32_t y) { OverlayXUnits = x, OverlayYUnits = y; }
  void SetScreenXY(double x, double y) { ScreenX = x, ScreenY = y; }
  void SetScreenUnits(int32_t x, int32_t y) { ScreenXUnits = x, ScreenYUnits = y; }
  void SetRotation(double degrees) { Rotation = degrees; }
  // A size of 0 or less becomes 1 with units fraction: the image's own size.
  void SetSize(double x, double y, int32_t xUnits, int32_t yUnits);
  // Takes the image (a previous one is dropped).
  void SetImage(PackedDib dib, int32_t transparentColor, int32_t alpha);
  bool IsDrawable() const;
  // The image when it has a 40-byte header, else null.
  const PackedDib* GetImage() const;
  bool IsVisibleAtScale(double denominator) const { return ScaleControl.IsVisibleAt(denominator); }

  // The device rectangle of a w x h image on the target rectangle (y down); false when
  // the overlay is not drawable.
  bool Layout(const _FRECT& target, double w, double h, _FRECT& out) const;
  // Draws through the GDI+ context when one is given and images use it, else (or when
  // that fails) through the device context with a world transform for the rotation.
  void Draw(gfx::DC* dc, KwGdiContext* gdi, const _FRECT& target, double factor);

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;

  int32_t serial;
  int32_t enabled = 0;
  double OverlayX = 0, OverlayY = 0;
  int32_t OverlayXUnits = 0, OverlayYUnits = 0;
  double ScreenX = 0, ScreenY = 0;
  int32_t ScreenXUnits = 0, ScreenYUnits = 0;
  double SizeX = 1.0, SizeY = 1.0;
  int32_t SizeXUnits = 0, SizeYUnits = 0;
  double Rotation = 0;
  PackedDib Image;
  int32_t TransparentColor = 0;
  int32_t Alpha = 0;
  ScaleDispControl ScaleControl;
  KwString ImageRef;
  KwString Name;
};

#pragma once
// The one process-wide owner of the anti-aliased drawing path: whether lines, fills,
// images and text go through it, its numbered tuning parameters, their settings in
// section "KwGdi", the rendering defaults every new context gets, and the factory of the
// drawing contexts.
#include <map>
#include <memory>

#include "graphics/KwDib.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

// Text rendering hints and compositing qualities as the contexts keep them.
enum : int {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};
enum : int { CompositingQualityHighQuality = 2, CompositingQualityAssumeLinear = 4 };

// A parameter value in the settings that counts as absent.
constexpr int kKwGdiParamAbsent = -9999999;

class KwGdiLib {
 public:
  KwGdiLib();
  virtual ~KwGdiLib();
  KwGdiLib(const KwGdiLib&) = delete;
  KwGdiLib& operator=(const KwGdiLib&) = delete;

  static KwGdiLib* GetInstance();
  static void CreateInstance();
  static void DeleteInstance();

  // First call: loads the settings and starts the drawing path; later calls count up. Always 1.
  int Startup();
  // Last outstanding call: saves the settings (when started) and stops; otherwise counts down.
  void Shutdown();
  void LoadSettings();
  void SaveSettings();

  int IsEnabled() const { return Enabled; }
  int UseForLines() const { return LineDraw; }
  int UseForPolygons() const { return PolFill; }
  int UseForImages() const { return ImageDraw; }
  int UseAntiAliasFont() const { return AntiAliasFont; }
  int IsNoPrint() const { return NoPrint; }
  void SetUseForLines(int v) { LineDraw = v; }
  void SetUseForPolygons(int v) { PolFill = v; }
  void SetUseForImages(int v) { ImageDraw = v; }
  void SetUseAntiAliasFont(int v) { AntiAliasFont = v; }
  void SetNoPrint(int v) { NoPrint = v; }
  // Line widths are scaled when both switches are on; with `factor` the scale factor is
  // given too and a factor of 0 or less answers false.
  int GetLineDrawScale(double* factor) const;

  int GetParam(int n) const;
  void SetParam(int n, int value) { Params[n] = value; }
  static int GetParamOf(int n) { return GetInstance()->GetParam(n); }
  const std::map<int, int>& GetParams() const { return Params; }
  int GetStartCount() const { return StartCount; }
  int GetLastStatus() const { return LastStatus; }
  void SetLastStatus(int status) { LastStatus = status; }

  static void SetDefaultInterpolationMode(int mode);
  static int GetDefaultInterpolationMode();
  // The copy-region flag the bitmap drawer reads.
  static int GetCopyRegionFlag();
  static void SetCopyRegionFlag(int flag);
  static int GetDefaultSmoothingMode();
  static int GetDefaultTextRenderingHint();
  static int GetDefaultCompositingQuality();

  // Parameters 30 (interpolation), 32 (copy-region flag) and 40 (text hint) on a context;
  // absent parameters and unlisted values change nothing.
  void ApplyParams(KwGdiContext& context) const;

  // A context on a device context (null when it has no surface for the anti-aliased
  // path), or on a bitmap that the context keeps; defaults and parameters applied.
  static std::unique_ptr<KwGdiContext> CreateContext(gfx::DC& dc);
  static std::unique_ptr<KwGdiContext> CreateContextOnBitmap(std::shared_ptr<gfx::Bitmap> bitmap);

  // Loads an image file into a 24-bit DIB (32 bits for images with alpha); returns the
  // source's depth class (1, 4, 8, 24 or 32), 0 on failure with `out` emptied.
  static int LoadImageAsDib(const KwString& path, PackedDib& out);

 private:
  int Enabled = 1;
  int LineDraw = 1;
  int LineDrawScale = 0;
  double LineDrawScaleF = 0;
  int PolFill = 1;
  int ImageDraw = 1;
  int AntiAliasFont = 1;
  int NoPrint = 0;
  std::map<int, int> Params;
  int StartCount = 0;
  int LastStatus = 0;
};

// LoadImageAsDib on the bytes of an image file.
int LoadImageBytesAsDib(const uint8_t* data, size_t size, PackedDib& out);

// Page unit pixel, then the process-wide smoothing, text hint, compositing quality and
// interpolation mode.
void ApplyGraphicsDefaults(KwGdiContext* context);

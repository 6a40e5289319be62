#include "graphics/gdiplus/KwGdiLib.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/GdiPlusContext.h"

namespace {

constexpr char16_t kSection[] = u"KwGdi";

KwGdiLib* g_instance = nullptr;

// Rendering defaults of new contexts, process-wide as the painters expect.
int g_smoothing = gfx::SmoothingModeAntiAlias;
int g_textHint = TextRenderingHintAntiAliasGridFit;
int g_compositing = CompositingQualityHighQuality;
int g_interpolation = gfx::InterpolationModeHighQualityBicubic;
int g_copyRegion = 1;

KwString ParamKey(int n) { return u"Param" + KwUtf8ToUtf16(std::to_string(n)); }

}  // namespace

KwGdiLib::KwGdiLib() : Params{{10, 0}, {30, 3}, {31, 1}, {32, 1}, {40, 1}, {41, 0}, {42, 24}, {43, 128}, {44, 1}} {}

KwGdiLib::~KwGdiLib() { Shutdown(); }

KwGdiLib* KwGdiLib::GetInstance() {
  CreateInstance();
  return g_instance;
}

void KwGdiLib::CreateInstance() {
  if (!g_instance) g_instance = new KwGdiLib();
}

void KwGdiLib::DeleteInstance() {
  delete g_instance;
  g_instance = nullptr;
}

int KwGdiLib::Startup() {
  if (StartCount > 0) {
    ++StartCount;
    return 1;
  }
  StartCount = 1;
  LoadSettings();
  // The drawing layer needs no library start-up of its own: it is always there.
  LastStatus = 0;
  return 1;
}

void KwGdiLib::Shutdown() {
  if (StartCount >= 2) {
    --StartCount;
    return;
  }
  if (StartCount > 0) SaveSettings();
  StartCount = 0;
}

void KwGdiLib::LoadSettings() {
  KwProfileLock lock(0);
  Enabled = KwGetProfileInt(kSection, u"KwGdi", 1);
  LineDraw = KwGetProfileInt(kSection, u"LineDraw", 0);
  LineDrawScale = KwGetProfileInt(kSection, u"LineDrawScale", 0);
  LineDrawScaleF = KwGetProfileDouble(kSection, u"LineDrawScaleF", 0);
  PolFill = KwGetProfileInt(kSection, u"PolFill", 1);
  ImageDraw = KwGetProfileInt(kSection, u"ImageDraw", 1);
  AntiAliasFont = KwGetProfileInt(kSection, u"AntiAliasFont", 0);
  NoPrint = KwGetProfileInt(kSection, u"NoPrint", 0);
  for (int n = 0; n < 100; ++n) {
    const int v = KwGetProfileInt(kSection, ParamKey(n).c_str(), kKwGdiParamAbsent);
    if (v != kKwGdiParamAbsent) Params[n] = v;
  }
}

void KwGdiLib::SaveSettings() {
  KwProfileLock lock(0);
  KwWriteProfileInt(kSection, nullptr, 0);
  KwWriteProfileInt(kSection, u"KwGdi", Enabled);
  KwWriteProfileInt(kSection, u"LineDraw", LineDraw);
  KwWriteProfileInt(kSection, u"LineDrawScale", LineDrawScale);
  KwWriteProfileDouble(kSection, u"LineDrawScaleF", LineDrawScaleF);
  KwWriteProfileInt(kSection, u"PolFill", PolFill);
  KwWriteProfileInt(kSection, u"ImageDraw", ImageDraw);
  KwWriteProfileInt(kSection, u"AntiAliasFont", AntiAliasFont);
  KwWriteProfileInt(kSection, u"NoPrint", NoPrint);
  for (const auto& [n, v] : Params) KwWriteProfileInt(kSection, ParamKey(n).c_str(), v);
}

int KwGdiLib::GetLineDrawScale(double* factor) const {
  const int on = LineDrawScale && LineDraw;
  if (!factor) return on;
  *factor = LineDrawScaleF;
  return on && LineDrawScaleF > 0;
}

int KwGdiLib::GetParam(int n) const {
  auto it = Params.find(n);
  return it == Params.end() ? 0 : it->second;
}

void KwGdiLib::SetDefaultInterpolationMode(int mode) { g_interpolation = mode; }
int KwGdiLib::GetDefaultInterpolationMode() { return g_interpolation; }
int KwGdiLib::GetCopyRegionFlag() { return g_copyRegion; }
void KwGdiLib::SetCopyRegionFlag(int flag) { g_copyRegion = flag; }
int KwGdiLib::GetDefaultSmoothingMode() { return g_smoothing; }
int KwGdiLib::GetDefaultTextRenderingHint() { return g_textHint; }
int KwGdiLib::GetDefaultCompositingQuality() { return g_compositing; }

void ApplyGraphicsDefaults(KwGdiContext* context) {
  if (!context || !context->Graphics()) return;
  context->SetSmoothingMode(g_smoothing);
  context->SetTextRenderingHint(g_textHint);
  context->SetCompositingQuality(g_compositing);
  context->Graphics()->SetInterpolationMode(g_interpolation);
}

void KwGdiLib::ApplyParams(KwGdiContext& context) const {
  if (!context.Graphics()) return;
  if (auto it = Params.find(30); it != Params.end()) {
    static const int kModes[4] = {gfx::InterpolationModeBilinear, gfx::InterpolationModeHighQualityBilinear,
                                  gfx::InterpolationModeBicubic, gfx::InterpolationModeHighQualityBicubic};
    if (it->second >= 0 && it->second < 4) context.Graphics()->SetInterpolationMode(kModes[it->second]);
  }
  if (auto it = Params.find(32); it != Params.end()) g_copyRegion = it->second & 1;
  if (auto it = Params.find(40); it != Params.end()) {
    int hint = -1;
    switch (it->second) {
      case 0:
        hint = TextRenderingHintAntiAlias;
        break;
      case 1:
        hint = TextRenderingHintAntiAliasGridFit;
        break;
      case 2:
        hint = TextRenderingHintClearTypeGridFit;
        break;
      case 8:
        hint = TextRenderingHintSingleBitPerPixelGridFit;
        break;
      case 9:
        hint = TextRenderingHintSingleBitPerPixel;
        break;
      default:
        break;
    }
    if (hint >= 0) context.SetTextRenderingHint(hint);
  }
}

namespace {
std::unique_ptr<KwGdiContext> Prepared(std::unique_ptr<gfx::GdiPlusContext> g, std::shared_ptr<gfx::Bitmap> target) {
  if (!g) {
    KwLogPrint(u"CreateGdiplus failed.");
    return nullptr;
  }
  auto context = std::make_unique<KwGdiContext>(std::move(g), std::move(target));
  ApplyGraphicsDefaults(context.get());
  KwGdiLib::GetInstance()->ApplyParams(*context);
  return context;
}
}  // namespace

std::unique_ptr<KwGdiContext> KwGdiLib::CreateContext(gfx::DC& dc) {
  return Prepared(gfx::GdiPlusContext::OnDC(dc), nullptr);
}

std::unique_ptr<KwGdiContext> KwGdiLib::CreateContextOnBitmap(std::shared_ptr<gfx::Bitmap> bitmap) {
  if (!bitmap || bitmap->IsNull()) return nullptr;
  return Prepared(std::make_unique<gfx::GdiPlusContext>(bitmap), bitmap);
}

// ---- image files

int LoadImageBytesAsDib(const uint8_t* data, size_t size, PackedDib& out) {
  out.clear();
  // The depth class comes from the image header: palette images keep their index depth,
  // images with alpha count as 32 bits, everything else as 24.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data || size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
  const int depth = data[24], colorType = data[25];
  int cls = 24;
  if (colorType == 3 && (depth == 1 || depth == 4 || depth == 8))
    cls = depth;
  else if ((colorType == 6 || colorType == 4) && depth == 8)
    cls = 32;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return 0;
  // Images are refused above 256 M pixels rather than asked for gigabytes.
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFF'FFFFu / 4 ||
      uint64_t{image.width} * image.height > (1u << 28)) {
    png_image_free(&image);
    return 0;
  }
  const int bitCount = cls == 32 ? 32 : 24;
  image.format = cls == 32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  PackedDib dib =
      NewDib(nullptr, static_cast<int>(image.width), static_cast<int>(image.height), bitCount, nullptr, 0, 0);
  if (dib.empty()) {
    png_image_free(&image);
    return 0;
  }
  const png_int_32 stride = static_cast<png_int_32>(DibRowBytes(image.width * bitCount));
  png_color black{0, 0, 0};
  // A negative stride puts the bottom row first: the DIB keeps its rows bottom-up.
  if (!png_image_finish_read(&image, &black, DibRow(dib, 0), -stride, nullptr)) {
    png_image_free(&image);
    return 0;
  }
  out = std::move(dib);
  return cls;
}

int KwGdiLib::LoadImageAsDib(const KwString& path, PackedDib& out) {
  out.clear();
  std::ifstream in(KwUtf16ToUtf8(path), std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int cls = LoadImageBytesAsDib(bytes.data(), bytes.size(), out);
  GetInstance()->SetLastStatus(cls ? 0 : 1);
  return cls;
}

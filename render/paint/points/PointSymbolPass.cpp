#include "render/paint/points/PointSymbolPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwProfile.h"
#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/VSymbol.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/LayerDisp.h"
#include "model/render/RenderParams.h"
#include "render/engine/PntPatDraw.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kMaxPatterns = 100;
constexpr uint32_t kFlagBlank = 0x10000000;
constexpr int32_t kTextSizeRecord = 40;
constexpr int32_t kQrMaxText = 1024;
constexpr double kQrWidthPixels = 12.5 / 25.4 * 96;  // a QR code 12.5 mm wide at factor 1
constexpr size_t kRotationAt = 40;                   // the float rotation of a vector symbol's header

bool IsPlainColour(COLORREF c) { return c < 0x1000000; }

bool RectsMeet(const RECT& a, const _FRECT& b) {
  return a.right >= b.minx && a.left <= b.maxx && a.bottom >= b.miny && a.top <= b.maxy;
}

// Text-size cell: record size, flags, eight bytes, then height and width (doubles).
bool ReadTextSize(VltDb* db, int32_t field, int32_t record, double& width, double& height) {
  _DBFIELD_DATA ref;
  if (!db->GetValueRef(field, record, ref, 10) || ref.IsNull || !ref.ValuePtr) return false;
  if (ref.ValueLength != 0 && ref.ValueLength < uint32_t(kTextSizeRecord)) return false;
  const auto* cell = static_cast<const uint8_t*>(ref.ValuePtr);
  int32_t size = 0;
  std::memcpy(&size, cell, 4);
  if (size != kTextSizeRecord) return false;
  std::memcpy(&height, cell + 16, 8);
  std::memcpy(&width, cell + 24, 8);
  return true;
}

}  // namespace

SymbolSizeLimits PaintSymbolLimits(const VltPaint& paint) {
  const VltPaintSysEnv& env = paint.GetSysEnv();
  SymbolSizeLimits l;
  l.tag = env.symbolLimitTag;
  l.minMm = env.symbolMinMm;
  l.maxMm = env.symbolMaxMm;
  l.minHide = env.symbolMinHide;
  l.maxHide = env.symbolMaxHide;
  return l;
}

POINT LabelOffsetFor(POINT start, double w, double h, const VltPaint& paint, double margin, bool limits) {
  const VltPaintSysEnv& env = paint.GetSysEnv();
  const int32_t dpi = paint.GetLogicalDpi();
  if (limits && env.symbolLimitTag == 96) {
    if (env.symbolMinMm > 0) {
      const double m = std::trunc(env.symbolMinMm / 25.4 * dpi + 0.5);
      if (w < m && h < m) w = h = env.symbolMinHide == 0 ? m : 0;
    }
    if (env.symbolMaxMm > 0) {
      const double big = std::trunc(env.symbolMaxMm / 25.4 * dpi + 0.5);
      if (w > big && h > big) w = h = env.symbolMaxHide == 0 ? big : 0;
    }
  }
  const int32_t x = std::max(int32_t(w) / 2, start.x), y = std::max(int32_t(h) / 2, start.y);
  return POINT{int32_t(std::trunc(x * (1 + margin))), int32_t(std::trunc(y * (1 + margin)))};
}

PointSymbolPass::PointSymbolPass(VltPaint& paint, int32_t kind, int32_t set, const LayerDisp& disp,
                                 const RenderParams* params, VltDb* db, const RenderSubKeyFields& keys)
    : m_paint(paint),
      m_kind(kind),
      m_set(set),
      m_disp(disp),
      m_params(params),
      m_db(db),
      m_keys(keys),
      m_sizeControl(PaintSymbolLimits(paint), paint.GetLogicalDpi(),
                    KwGetProfileInt(u"SystemEnvMgr", u"SymSizeCtrl", 0)),
      m_dpi(paint.GetLogicalDpi()) {
  if (db) sizeFactorMode = db->GetKeyInt(u"@SizeFactor", 0);
  // The highlight outline of line symbols: ArcPen 101's colour and width, else magenta 3 px.
  const RenderParams* defaults = paint.GetDefaultRenderParams();
  const ArcPen* pen = defaults ? const_cast<RenderParams*>(defaults)->GetArcPen(101, 1, nullptr) : nullptr;
  highlightOutline.kind = 16;
  highlightOutline.color = pen ? int32_t(pen->Color) : 0xFF00FF;
  highlightOutline.outlineWidth = pen ? pen->Width / 25.4 * m_dpi + 0.1 : 3.0;
  plainOutline = highlightOutline;
  plainOutline.kind = 0;
  const PolBrush* background = paint.GetDefaultPolBrush(200);
  plainOutline.color = background ? int32_t(background->Color) : 0xFFFFFF;
}

int32_t PointSymbolPass::CollectPatterns(int32_t record, PntPat** out) const {
  if (!m_params || m_keys.field[RenderSubKeyFields::kKey] < 0) return 0;
  return m_paint.CollectItemPntPats(m_db, m_keys.field[RenderSubKeyFields::kKey], record, m_params, out, kMaxPatterns);
}

void PointSymbolPass::ReadSizeValues(int32_t record, SymbolItemValues& v) const {
  if (!m_db) return;
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kSize]; f >= 0) v.size = m_db->GetDouble(f, record);
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kTextSize]; f >= 0) {
    double w = 0, h = 0;
    if (ReadTextSize(m_db, f, record, w, h)) {
      v.size = w;
      v.height = h;
    }
  }
}

bool PointSymbolPass::ReadValues(int32_t record, SymbolItemValues& v) const {
  v = SymbolItemValues{};
  if (!m_db) return true;
  ReadSizeValues(record, v);
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kRotation]; f >= 0) v.rotation = m_db->GetDouble(f, record);
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kSwitch]; f >= 0) {
    _DBFIELD_DATA ref;
    v.switchValue = m_db->GetValueRef(f, record, ref, 10) && !ref.IsNull ? m_db->GetInt(f, record) : 0;
  }
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kColor]; f >= 0) v.colour = m_db->GetColor(f, record);
  if (const int32_t f = m_keys.field[RenderSubKeyFields::kAlpha]; f >= 0) {
    v.alpha = KwRound(m_db->GetDouble(f, record) * 255 / 100);
    if (v.alpha < 1) return false;
    v.alpha = std::min(v.alpha, 255);
  }
  return true;
}

int32_t PointSymbolPass::DrawItemPatterns(SymbolItem& item, const std::function<void()>& mark) {
  PntPat* patterns[kMaxPatterns];
  const int32_t n = CollectPatterns(item.record, patterns);
  if (n <= 0) return 0;
  if (!ReadValues(item.record, item.values) || !FilterItemColour(item.values)) return n;
  for (int32_t k = 0; k < n; ++k)
    if (DrawPattern(*patterns[k], item) == 2 && item.highlighted) mark();
  return n;
}

bool PointSymbolPass::FilterItemColour(SymbolItemValues& v) const {
  if (!IsPlainColour(v.colour)) return true;
  return m_paint.FilterColor(v.colour) == 0;
}

double PointSymbolPass::Ratio() const { return m_paint.GetLayerScale() / m_paint.GetScale(); }

bool PointSymbolPass::RatioApplies(const PntPat& p) const {
  return !p.RealScale && !m_disp.SizeFix && m_paint.GetScale() > 0;
}

double PointSymbolPass::Angle(const PntPat& p, const SymbolItem& item) const {
  double angle = m_paint.GetSysEnv().rotSymbol ? m_paint.GetRotationDeg() : 0;
  if (p.RotateMode == 1) angle = m_paint.GetRotationDeg();
  if (p.RotateMode == 2) angle = 0;
  return angle + item.values.rotation;
}

int32_t PointSymbolPass::DrawPattern(const PntPat& source, const SymbolItem& item) {
  PntPat copy;
  PntPat::CopyFrom(&copy, &source);
  if (item.values.alpha >= 0) copy.Alpha = uint8_t(item.values.alpha);
  const double angle = Angle(copy, item);
  const int32_t kind = PntPat::GetImageKind(&copy);
  if ((kind & kImageExtended) && m_disp.LDAttrib[3] && DrawLineSymbol(copy, item)) {
    Count(source, item);
    return 1;
  }
  COLORREF colour = item.values.colour;
  switch (kind & 3) {
    case kImageVSymbol:
      return DrawVector(copy, item, colour, angle) ? (Count(source, item), 1) : 0;
    case kImageDib:
      return DrawBitmap(copy, item, colour, angle) ? (Count(source, item), 1) : 0;
    default:
      return 2;
  }
}

bool PointSymbolPass::DrawLineSymbol(const PntPat& copy, const SymbolItem& item) {
  VltPaintLineSymbols& symbols = m_paint.Neighbours().LineSymbols();
  const int32_t code = copy.ExPat;
  if (code <= 0 || !symbols.IsCode(code)) return false;
  _FRECT b;
  if (symbols.PointBounds(code, item.world, b) != 1) return false;
  const _FRECT& view = m_paint.GetWorldViewRect();
  if (b.maxx < view.minx || b.minx > view.maxx || b.maxy < view.miny || b.miny > view.maxy) return false;
  const double angle =
      m_paint.GetSysEnv().rotSymbol ? item.values.rotation : item.values.rotation - m_paint.GetRotationDeg();
  COLORREF colour = m_paint.GetSymbolColor(uint32_t(code), COLORREF(-2));
  if (copy.tpMode == 1 && copy.ColorTP != 0) colour = copy.ColorTP;
  if (copy.ColorOverride == 1 && item.values.colour != COLORREF(-1)) colour = item.values.colour;
  const LineSymbolOutline* outline = nullptr;
  if (item.switchHighlighted)
    outline = &highlightOutline;
  else if (m_kind == 4 && item.values.switchValue == 0)
    outline = &plainOutline;
  return symbols.DrawPoint(code, item.world, angle, outline, int32_t(colour)) == 1;
}

void PointSymbolPass::TurnVectorSymbol(PntPat& copy, double angle) {
  const auto bytes = BlobBytes(copy.Image);
  if (bytes.size() < kRotationAt + 4) return;
  float stored = 0;
  std::memcpy(&stored, bytes.data() + kRotationAt, 4);
  const float wanted = float(angle);
  if (stored == wanted) return;
  StyleBlob& turned = m_turned[copy.Image.get()];
  if (!turned) turned = std::make_shared<std::vector<uint8_t>>(*copy.Image);
  std::memcpy(turned->data() + kRotationAt, &wanted, 4);
  copy.Image = turned;
}

bool PointSymbolPass::Extent(const PntPat& p, const SymbolItemValues& v, POINT d, SymbolExtent& out) const {
  out = SymbolExtent{};
  const int32_t kind = PntPat::GetImageKind(&p) & 3;
  const double dpmm = m_dpi / 25.4;
  if (kind == kImageVSymbol) {
    VSymbolHeader head;
    if (!head.Read(BlobBytes(p.Image))) return false;
    const double xmin = head.Rect[0], ymin = head.Rect[1], xmax = head.Rect[2], ymax = head.Rect[3];
    double fx = p.Factor, fy = p.FactorY;
    // Nodes always read the size as millimetres; points only with "@SizeFactor" 0.
    if (m_kind == 2 || sizeFactorMode == 0) {
      if (v.size != 0 && xmax != xmin) fx = v.size / (xmax - xmin);
      if (v.height != 0 && ymax != ymin) fy = v.height / (ymax - ymin);
    }
    fx *= dpmm;
    fy *= dpmm;
    if (RatioApplies(p)) {
      fx *= Ratio();
      fy *= Ratio();
    }
    const double fy2 = fy > 0 ? fy : fx;
    out.vector = true;
    out.rect.left = int32_t(d.x - (p.Spot.x - xmin) * fx);
    out.rect.right = int32_t(d.x + (xmax - p.Spot.x) * fx);
    out.rect.bottom = int32_t(d.y + (p.Spot.y - ymin) * fy2);
    out.rect.top = int32_t(d.y - (ymax - p.Spot.y) * fy2);
    out.factor = float(fx / dpmm);
    out.factorY = float(fy / dpmm);
    if (m_kind == 4 && sizeFactorMode == 1 && v.size != 0) {
      out.factor = float(out.factor * v.size);
      out.factorY = float(out.factorY * v.size);
    }
    out.drawFactor = p.RealScale ? 1000 / m_paint.GetScale() : 1;
    out.scale = RatioApplies(p) ? Ratio() : 1;
    return true;
  }
  if (kind != kImageDib) return false;
  const auto view = ViewDib(p.Image.get());
  if (!view || view->Width() <= 0) return false;
  const int32_t w = view->Width(), h = view->Height();
  out.factor = p.Factor;
  out.width = w * m_dpi / 96;
  out.height = h * m_dpi / 96;
  out.drawFactor = m_dpi / 96.0;
  if (v.size != 0 && sizeFactorMode == 0) {
    out.factor = 1;
    out.width = v.size / 25.4 * m_dpi;
    out.height = out.width * h / w;
    out.drawFactor = v.size / (double(w) / m_dpi * 25.4);
  } else if (v.size != 0 && sizeFactorMode == 1) {
    out.factor = 1;
    out.width *= v.size;
    out.height *= v.size;
    out.drawFactor *= v.size;
  }
  out.scale = !m_disp.SizeFix && m_paint.GetScale() > 0 ? Ratio() : 1;
  out.width *= out.scale;
  out.height *= out.scale;
  if (out.factor > 0) {
    out.width *= out.factor;
    out.height *= out.factor;
  }
  return true;
}

int32_t PointSymbolPass::DrawVector(PntPat& copy, const SymbolItem& item, COLORREF colour, double angle) {
  if (!IsPlainColour(colour)) {
    COLORREF own = GetPntPatColor(copy, colour);
    if (own != colour) {
      if (m_paint.FilterColor(own)) return 0;
      if (m_paint.GetColorFilterMode() != 0) {
        colour = own;
        copy.ColorOverride |= 1;
      }
    }
  }
  SymbolExtent e;
  if (!Extent(copy, item.values, item.device, e)) return 0;
  RECT r = e.rect;
  const bool sized = r.right - r.left >= 1 || r.bottom - r.top >= 1;
  if (!sized || !RectsMeet(r, m_paint.GetClipDeviceRect())) return 0;
  copy.Factor = e.factor;
  copy.FactorY = e.factorY;
  double scale = e.scale;
  if (!copy.RealScale && m_sizeControl.FitRect(r, scale, copy) < 0) return 0;
  TurnVectorSymbol(copy, angle);
  gfx::DC& dc = *m_paint.GetDC();
  KwGdiContext* gdip = (copy.GdiplusFlag & 1) ? nullptr : m_paint.GetGdiContext();
  DrawPntPat(gdip, dc, copy, item.device, e.drawFactor, m_dpi, (item.flags & kFlagBlank) ? 1 : 0, scale, colour, 0);
  if (item.highlighted) DrawFrame(item.device, r, angle);
  return 1;
}

int32_t PointSymbolPass::DrawBitmap(PntPat& copy, const SymbolItem& item, COLORREF colour, double angle) {
  SymbolItemValues values = item.values;
  // A caption "...QRCodeEx=<field>" or "...QRCode=<field>" draws the field's value as a
  // QR code in place of the bitmap; an empty value keeps the bitmap.
  const KwString caption = copy.CaptionText();
  size_t at = caption.find(u"QRCodeEx=");
  const bool ex = at != KwString::npos;
  if (!ex) at = caption.find(u"QRCode=");
  if (at != KwString::npos && m_db) {
    const KwString name = caption.substr(at + (ex ? 9 : 7));
    const int32_t field = m_db->FindField(KwStringView(name));
    KwString text;
    if (field >= 0) m_db->GetValueText(field, item.record, text, kQrMaxText, true);
    if (text.size() > size_t(kQrMaxText)) text.resize(size_t(kQrMaxText));
    if (!text.empty()) {
      StyleBlob qr = m_paint.Neighbours().Ui().MakeQRCodeDib(text, 2, 2);
      int32_t q = 0, qHeight = 0;
      if (qr)
        if (const auto qv = ViewDib(qr.get())) q = qv->Width(), qHeight = qv->Height();
      const auto own = ViewDib(copy.Image.get());
      if (q <= 0 || !own) return 0;
      const double r = double(own->Width()) / q;
      values.size = 0;
      values.height = 0;
      copy.Factor = float(copy.Factor * kQrWidthPixels / q);
      if (ex) {
        copy.Spot.x /= r;
        copy.Spot.y /= r;
      } else {
        copy.Spot = {double(q / 2), double(qHeight / 2)};
      }
      copy.Image = std::move(qr);
      copy.ImageSize = uint32_t(copy.Image->size());
    }
  }
  SymbolExtent e;
  if (!Extent(copy, values, item.device, e)) return 0;
  copy.Factor = e.factor;
  double w = e.width, h = e.height, scale = e.scale;
  if (m_sizeControl.FitExtent(w, h, scale) < 0) return 0;
  const RECT box{int32_t(item.device.x - w), int32_t(item.device.y - h), int32_t(item.device.x + w),
                 int32_t(item.device.y + h)};
  if (!RectsMeet(box, m_paint.GetClipDeviceRect())) return 0;
  gfx::DC& dc = *m_paint.GetDC();
  KwGdiContext* gdip = (copy.GdiplusFlag & 1) ? nullptr : m_paint.GetGdiContext();
  DrawPntPat(gdip, dc, copy, item.device, e.drawFactor, m_dpi, (item.flags & kFlagBlank) ? 1 : 0, scale, colour, angle);
  if (item.highlighted) {
    const double fw = w * m_bitmapFrame, fh = h * m_bitmapFrame;
    DrawFrame(item.device,
              RECT{int32_t(item.device.x - fw), int32_t(item.device.y - fh), int32_t(item.device.x + fw),
                   int32_t(item.device.y + fh)},
              angle);
  }
  return 1;
}

void PointSymbolPass::DrawFrame(POINT centre, const RECT& rect, double angle) {
  gfx::DC& dc = *m_paint.GetDC();
  KwGdiContext* gdip = m_paint.GetGdiContext();
  const RenderParams* defaults = m_paint.GetDefaultRenderParams();
  const ArcPen* pen =
      defaults ? const_cast<RenderParams*>(defaults)->GetArcPen(m_set == 0 ? 101 : 103, 1, nullptr) : nullptr;
  if (gdip && highlightPen) {
    if (!pen) return;
    std::unique_ptr<gfx::GpPen> gp = pen->CreateGdipPen(m_dpi, true);
    gdip->SelectPen(gp.get());
    m_paint.DrawSymbolFrame(gdip, dc, centre, rect, angle);
    gdip->SelectPen(nullptr);
    return;
  }
  dc.SelectObject(gfx::Stock::NullBrush());
  dc.SelectObject(highlightPen ? *highlightPen : gfx::Stock::BlackPen());
  m_paint.DrawSymbolFrame(nullptr, dc, centre, rect, angle);
}

void PointSymbolPass::Count(const PntPat& source, const SymbolItem& item) {
  if (m_countId) m_paint.AddRenderCount(4, item.record, m_countId, source.Range0, 1, 0);
}

// The image object: identity, members, accessors, pixel and map positions and the
// control-point list. DIB creation and normalising are in VltImageDib.cpp, copies and the
// clipboard in VltImageCopy.cpp, the bodies in VltImageBody*.cpp.
#include "raster/image/VltImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwIdRegistry.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/VltBaseParser.h"
#include "xml/COXParser.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "raster/image/VltImageDib.h"
#include "raster/image/VltImageState.h"

namespace {

KwIdRegistry* ImageRegistry() {
  Runtime* runtime = Runtime::Current();
  KwIdRegistries* registries = runtime ? runtime->Find<KwIdRegistries>() : nullptr;
  return registries ? &registries->Of(KwIdFamily::VltImage) : nullptr;
}

void PutDouble(std::array<uint8_t, VltImage::kExtraBlockSize>& block, size_t offset, double v) {
  KwBinaryWriter w;
  w.WriteF64(v);
  std::memcpy(block.data() + offset, w.Buffer().data(), 8);
}

}  // namespace

// ---- identity ----------------------------------------------------------------------------

VltImage::VltImage() {
  RegisterIn(KwIdFamily::VltImage);
  InitMembers();
  SetName(KwFormat(u"%s-%d", KwIsJapanese() ? u"ビットマップ" : u"Bitmap", int32_t(GetId())).c_str());
  CoordInfoData defaults;
  if (VltImageDefaultCoord(defaults) && defaults.Type >= 1 && defaults.Type <= 3)
    SetCoordParam(defaults);
  else
    Recalc();
}

VltImage::~VltImage() { UnregisterFrom(KwIdFamily::VltImage); }

void VltImage::InitMembers() {
  m_ctrlPoints.assign(4, _BPOS{});
  m_ctrlCount = 4;
  m_extraBlock.fill(0);
  PutDouble(m_extraBlock, 64, 15.0);
  PutDouble(m_extraBlock, 72, 210.0);
  PutDouble(m_extraBlock, 80, 210.0);
}

const KwRuntimeClass& VltImage::ClassVltImage() {
  static const KwRuntimeClass info{u"VltImage", kSchema, false, &VltImage::CreateObject};
  return info;
}

std::unique_ptr<KwObject> VltImage::CreateObject() { return std::make_unique<VltImage>(); }

VltImage* VltImage::New() {
  try {
    return new VltImage();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

const KwRuntimeClass& VltImage::GetRuntimeClass() const { return ClassVltImage(); }

VltImage* VltImage::FromId(uint32_t id) {
  KwIdRegistry* registry = ImageRegistry();
  return registry ? dynamic_cast<VltImage*>(registry->Find(id)) : nullptr;
}

bool VltImage::IsLive(const VltImage* image) { return image && FromId(image->GetId()) == image; }

void VltImage::SetId(uint32_t id) {
  if (id == GetId()) return;
  KwIdRegistry* registry = ImageRegistry();
  // The registry refuses an id another image holds; the image then keeps its own.
  if (registry && !registry->ChangeId(this, id)) return;
  VltBase::SetId(id);
}

void VltImage::SetDefaultCoordInfo(const CoordInfoData& data) { VltImageSetDefaultCoord(data); }

// ---- pixels ------------------------------------------------------------------------------

PackedDib VltImage::SetDib(PackedDib dib) {
  if (!dib.empty() && !DibIsValid(dib)) dib.clear();
  PackedDib old = std::move(m_dib);
  m_dib = std::move(dib);
  if (!m_dib.empty()) {
    const int32_t ppm = DibHeader(m_dib).biXPelsPerMeter;
    if (ppm > 0) m_resolution = KwRound(ppm * 25.4 / 1000);
  }
  Normalize(1, 1);
  return old;
}

PackedDib VltImage::SwapDibPointer(PackedDib dib) {
  PackedDib old = std::move(m_dib);
  m_dib = std::move(dib);
  return old;
}

bool VltImage::Create(int32_t width, int32_t height, int32_t bits, int32_t colors, const RGBQUAD* palette, bool fill) {
  if (width <= 0 || height <= 0 || bits <= 0) return false;
  return CreateEx(uint32_t(width), uint32_t(height), uint32_t(bits), colors, palette, fill ? kCreateFill : 0u, -1);
}

bool VltImage::ResetGeoCache() {
  m_cacheFlags = 0;
  Recalc();
  return true;
}

void VltImage::Normalize(int32_t resetGeo, uint32_t mode) {
  NormalizePixels(mode);
  if (resetGeo) ResetGeoCache();
  Recalc();
  const int32_t bits = GetBitCount();
  if ((bits == 4 || bits == 8 || bits == 24) && m_tiffCompress != 0 && m_tiffCompress != 1 && m_tiffCompress != 2)
    m_tiffCompress = 0;
  m_quadMap.reset();
  GetSampleFormat();
}

bool VltImage::GetInfoHeader(BITMAPINFOHEADER& out) const {
  out = BITMAPINFOHEADER{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (!m_dib.empty()) {
    out = DibHeader(m_dib);
    return true;
  }
  if (m_infoHeader.biSize != BITMAPINFOHEADER::kSize) return false;
  out = m_infoHeader;
  return true;
}

int32_t VltImage::GetWidth() const { return m_dib.empty() ? 0 : DibHeader(m_dib).biWidth; }
int32_t VltImage::GetHeight() const { return m_dib.empty() ? 0 : DibHeader(m_dib).biHeight; }
int32_t VltImage::GetBitCount() const { return m_dib.empty() ? 0 : DibHeader(m_dib).biBitCount; }
uint32_t VltImage::GetColorsUsed() const { return m_dib.empty() ? 0 : DibHeader(m_dib).biClrUsed; }
const uint8_t* VltImage::GetPalette() const { return m_dib.empty() ? nullptr : m_dib.data() + BITMAPINFOHEADER::kSize; }

const uint8_t* VltImage::GetBits() const {
  return m_dib.empty() ? nullptr : m_dib.data() + BITMAPINFOHEADER::kSize + 4 * size_t(DibTableEntries(m_dib));
}

uint8_t* VltImage::GetBits() {
  return m_dib.empty() ? nullptr : m_dib.data() + BITMAPINFOHEADER::kSize + 4 * size_t(DibTableEntries(m_dib));
}

uint32_t VltImage::GetStride() const {
  if (m_dib.empty()) return 0;
  const BITMAPINFOHEADER h = DibHeader(m_dib);
  return gfx::DibStride(uint32_t(h.biWidth) * h.biBitCount);
}

uint64_t VltImage::GetDibSize() const { return PackedDibSize(m_dib); }

void VltImage::SetResolution(int32_t dpi) {
  m_resolution = dpi;
  if (dpi > 0 && !m_dib.empty()) {
    BITMAPINFOHEADER h = DibHeader(m_dib);
    h.biXPelsPerMeter = h.biYPelsPerMeter = KwRound(dpi * 1000 / 25.4);
    DibSetHeader(m_dib, h);
  }
  m_cacheFlags = 0;
}

int32_t VltImage::GetSampleFormat() {
  if (GetBitCount() < 32) m_sampleFormat = 0;
  return m_sampleFormat;
}

// ---- pixel and map positions -------------------------------------------------------------

bool VltImage::PixelToWorld(const _FPOINT& pixel, _FPOINT& map) {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0) return false;
  const double u = pixel.x / w;
  if (Data().FreeCorners) {
    _FPOINT c[4];
    GetCorners(c);
    const double t = 1 - pixel.y / h;
    map.x = (1 - t) * ((1 - u) * c[0].x + u * c[3].x) + t * ((1 - u) * c[1].x + u * c[2].x);
    map.y = (1 - t) * ((1 - u) * c[0].y + u * c[3].y) + t * ((1 - u) * c[1].y + u * c[2].y);
    return true;
  }
  if (!(m_cacheFlags & kExtentCached)) {
    GetExtent(m_extentCache);
    m_cacheFlags |= kExtentCached;
  }
  const _FRECT& e = m_extentCache;
  const double v = 1 - pixel.y / h;
  map.x = (1 - u) * e.minx + u * e.maxx;
  map.y = (1 - v) * e.miny + v * e.maxy;
  return true;
}

bool VltImage::WorldToPixel(const _FPOINT& map, _FPOINT& pixel) {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0) return false;
  double u = 0, v = 0;
  if (Data().FreeCorners) {
    if (!m_quadMap) {
      _FPOINT c[4];
      GetCorners(c);
      m_quadMap = std::make_unique<QuadWarp>();
      m_quadMap->Setup(c);
    }
    m_quadMap->ToUnit(map, u, v);
  } else {
    _FRECT e;
    GetExtent(e);
    // A frame without width or height has no pixel for any position.
    if (e.maxx == e.minx || e.maxy == e.miny) return false;
    u = (map.x - e.minx) / (e.maxx - e.minx);
    v = (map.y - e.miny) / (e.maxy - e.miny);
  }
  pixel.x = u * w;
  pixel.y = (1 - v) * h;
  return true;
}

bool VltImage::WorldToPixelIndexZ(const _FPOINT& map, _LPOINT& pixel) {
  _FPOINT p;
  if (!WorldToPixel(map, p)) return false;
  const double x = std::floor(p.x + 1e-12), y = std::floor(p.y + 1e-12);
  // Positions far outside the image are outside whatever integer they would round to.
  if (!(x >= -2147483648.0 && x <= 2147483647.0 && y >= -2147483648.0 && y <= 2147483647.0)) return false;
  pixel = _LPOINT{int32_t(x), int32_t(y), 0};
  return pixel.x >= 0 && pixel.x < GetWidth() && pixel.y >= 0 && pixel.y < GetHeight();
}

bool VltImage::WorldToPixelIndex(const _FPOINT& map, int32_t& x, int32_t& y) {
  _LPOINT p;
  const bool inside = WorldToPixelIndexZ(map, p);
  x = p.x;
  y = p.y;
  return inside;
}

// ---- control points ----------------------------------------------------------------------

bool VltImage::GrowCtrlPoints(int32_t n) {
  const int64_t capacity = int64_t(m_ctrlPoints.size());
  if (n < 0) n = 0;
  if (m_ctrlCount + int64_t(n) + 1 < capacity) return true;
  const int64_t wanted = int64_t(n) + 2 * capacity + 256;
  if (wanted > 0x7FFFFFFF) return false;
  try {
    m_ctrlPoints.resize(size_t(wanted), _BPOS{});
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

_BPOS* VltImage::GetCtrlPoint(int32_t i) {
  if (i >= 0 && i < m_ctrlCount) return &m_ctrlPoints[size_t(i)];
  if (i >= 0 && i > 3) return nullptr;
  if (!GrowCtrlPoints(1)) return nullptr;
  _BPOS& added = m_ctrlPoints[size_t(m_ctrlCount++)];
  added = _BPOS{};
  added.weight = 1.0;
  return &added;
}

bool VltImage::SetCtrlPoint(int32_t i, const _BPOS& point) {
  if (i < 0 || size_t(i) >= m_ctrlPoints.size()) return false;
  m_ctrlPoints[size_t(i)] = point;
  return true;
}

bool VltImage::AddCtrlPoint(const _BPOS& point) {
  if (!GrowCtrlPoints(1)) return false;
  _BPOS& added = m_ctrlPoints[size_t(m_ctrlCount++)];
  added = point;
  added.status = 1;
  return true;
}

bool VltImage::RemoveCtrlPoint(int32_t i) {
  if (i < 4 || i >= m_ctrlCount) return false;
  std::move(m_ctrlPoints.begin() + i + 1, m_ctrlPoints.begin() + m_ctrlCount, m_ctrlPoints.begin() + i);
  m_ctrlPoints[size_t(--m_ctrlCount)] = _BPOS{};
  return true;
}

int32_t VltImage::CountEnabledCtrlPoints() const {
  return int32_t(std::count_if(m_ctrlPoints.begin(), m_ctrlPoints.begin() + m_ctrlCount,
                               [](const _BPOS& p) { return p.status == 1; }));
}

void VltImage::ClearCornerPoints() {
  for (int i = 0; i < 4; ++i) m_ctrlPoints[size_t(i)].status = 0;
  m_ctrlCount = 4;
}

bool VltImage::SetCtrlPoints(const std::vector<_BPOS>& points) {
  const int32_t n = int32_t(std::min<size_t>(points.size(), 0x7FFFFFFF));
  if (!GrowCtrlPoints(n - m_ctrlCount)) return false;
  std::copy_n(points.begin(), n, m_ctrlPoints.begin());
  m_ctrlCount = std::max(n, 4);
  return true;
}



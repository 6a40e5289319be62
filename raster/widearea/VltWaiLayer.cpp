#include "raster/widearea/VltWaiLayer.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "model/project/VltMgr.h"
#include "raster/image/DibNormalize16Bit.h"
#include "raster/image/VltImage.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/widearea/VltWImage.h"
#include "raster/widearea/VltWai.h"

namespace {

bool HasExtension(KwStringView path, std::initializer_list<const char16_t*> extensions) {
  const KwSplitPath parts(path);
  for (const char16_t* e : extensions)
    if (KwAsciiEqualNoCase(parts.extension, e)) return true;
  return false;
}

bool IsTiffPath(KwStringView path) { return HasExtension(path, {u".tif", u".tiff"}); }

}  // namespace

// ---- records ----------------------------------------------------------------------------

double _VltWaiImage::GetPlacementScale() {
  CoordInfo info;
  info.SetCoordParam(placement);
  _FRECT extent;
  info.GetExtent(extent);
  const _FPOINT centre = extent.GetCenter();
  double mx = 0, my = 0;
  info.NativeLengthToMetres(1, &mx, &my, &centre);
  const double width = (extent.maxx - extent.minx) * mx;
  resolution = width > 0 ? double(header.biWidth) / width : 0;
  return resolution;
}

void _VltWaiImage::WriteStored(KwBinaryWriter& out) const {
  out.WriteU32(path);
  out.WriteI32(WE);
  out.WriteI32(scratch);
  out.WriteU8(state);
  out.WriteU8(Hide);
  out.WriteU8(Cmyk);
  out.WriteU8(reserved);
  out.WriteF64(resolution);
  header.Write(out);
  placement.Write(out);
}

bool _VltWaiImage::ReadStored(KwBinaryReader& in) {
  if (in.Remaining() < kStoredSize) return false;
  path = in.U32();
  WE = in.I32();
  scratch = in.I32();
  state = in.U8();
  Hide = in.U8();
  Cmyk = in.U8();
  reserved = in.U8();
  resolution = in.F64();
  header.Read(in);
  placement.Read(in);
  dib.reset();
  return in.ok();
}

// ---- the layer --------------------------------------------------------------------------

VltWaiLayer::VltWaiLayer() = default;
VltWaiLayer::~VltWaiLayer() = default;

const KwRuntimeClass& VltWaiLayer::ClassVltWaiLayer() {
  static const KwRuntimeClass info{u"VltWaiLayer", kSchema, false, &VltWaiLayer::CreateObject};
  return info;
}
std::unique_ptr<KwObject> VltWaiLayer::CreateObject() { return std::make_unique<VltWaiLayer>(); }
const KwRuntimeClass& VltWaiLayer::GetRuntimeClass() const { return ClassVltWaiLayer(); }

VltMgr* VltWaiLayer::Project() const { return GetOwner(); }

_VltWaiImage* VltWaiLayer::GetImage(int index) {
  return index >= 0 && index < GetImageCount() ? &m_images[size_t(index)] : nullptr;
}
const _VltWaiImage* VltWaiLayer::GetImage(int index) const {
  return index >= 0 && index < GetImageCount() ? &m_images[size_t(index)] : nullptr;
}

const char16_t* VltWaiLayer::GetString(uint32_t offset) const {
  if (offset >= m_pool.GetUsed()) return nullptr;
  const KwStringView text = m_pool.GetText(offset);
  return text.empty() ? u"" : text.data();
}

const char16_t* VltWaiLayer::GetImagePath(const _VltWaiImage* record) const {
  if (!record) return nullptr;
  if (record->path == 0) return u"";
  const char16_t* text = GetString(record->path);
  return text ? text : u"";
}

KwString VltWaiLayer::GetImagePathText(int index) const {
  const char16_t* text = GetImagePath(GetImage(index));
  return text ? KwString(text) : KwString();
}

uint32_t VltWaiLayer::AddString(KwStringView text) { return m_pool.AddText(text); }

int VltWaiLayer::AddImageRecord(const _VltWaiImage& record) {
  m_images.push_back(record);
  SetModified(1);
  return GetImageCount();
}

int VltWaiLayer::AddImageFile(const KwString& path, const CoordInfoData& descriptor, const BITMAPINFOHEADER& header,
                              int32_t we) {
  if (path.empty()) return -1;
  KwString stored = path;
  VltMgr* project = Project();
  if (!KwFileExists(path, false) && project) stored = KwMakeFullPath(path, project->GetPathName());
  _VltWaiImage record;
  record.placement = descriptor;
  record.header = header;
  record.path = AddString(stored);
  record.WE = we;
  record.GetPlacementScale();
  return AddImageRecord(record);
}

int VltWaiLayer::AddImage(VltImage* image, const KwString& path) {
  if (!image || path.empty()) return -1;
  _VltWaiImage record;
  image->GetData(record.placement);
  image->GetInfoHeader(record.header);
  record.Cmyk = image->IsCmyk() ? 1 : 0;
  record.path = AddString(path);
  if (IsTiffPath(path)) {
    VltWTiff tiff;
    if (tiff.Open(path) > 1 && tiff.IsTiled()) {
      tiff.GetInfoHeader(record.header);
      tiff.GetData(record.placement);
      record.Cmyk = uint8_t(tiff.IsCmyk());
      record.state |= _VltWaiImage::kStateTiledTiff;
    }
    tiff.Close();
  }
  record.GetPlacementScale();
  return AddImageRecord(record);
}

void VltWaiLayer::AddTileImage(const KwString& path, const _FRECT& rect) {
  auto image = std::make_unique<VltImage>();
  if (!image->LoadFile(path, nullptr, nullptr)) return;
  if (const PackedDib* dib = image->GetDib(); dib && DibHeader(*dib).biBitCount == 1) {
    if (auto wider = image->Convert1To8(nullptr, nullptr)) image = std::move(wider);
  }
  const KwSplitPath parts(path);
  const KwString naiPath = parts.MakePath(u".nai");
  const bool jpeg = KwAsciiEqualNoCase(parts.extension, u".jpg");
  image->SetCompress(jpeg ? VltImage::kCompressJpeg : VltImage::kCompressLz77);
  image->SetCoordType(CoordInfoData::kTypeDegrees);
  const _FPOINT corners[4] = {{rect.minx, rect.miny, 0}, {rect.minx, rect.maxy, 0}, {rect.maxx, rect.maxy, 0},
                              {rect.maxx, rect.miny, 0}};
  image->SetCorners(corners);
  KwString used = path;
  if (image->SaveFile(naiPath, nullptr, nullptr)) {
    KwDeleteFile(path, kKwDeleteOutright);
    used = naiPath;
  }
  for (int i = GetImageCount() - 1; i >= 0; --i)
    if (KwAsciiEqualNoCase(GetImagePathText(i), used)) {
      RemoveImage(i);
      break;
    }
  _VltWaiImage record;
  record.path = AddString(used);
  record.state = 1;
  image->GetInfoHeader(record.header);
  image->GetData(record.placement);
  record.Cmyk = image->IsCmyk() ? 1 : 0;
  record.GetPlacementScale();
  AddImageRecord(record);
}

bool VltWaiLayer::RemoveImage(int index) {
  _VltWaiImage* record = GetImage(index);
  if (!record) return false;
  const KwString path = GetImagePathText(index);
  if (!path.empty() && m_ownerSet) {
    m_ownerSet->DropCache(path);
    m_ownerSet->CloseTiledImage(path);
    m_ownerSet->CloseTiff(path);
  }
  m_images.erase(m_images.begin() + index);
  SetModified(1);
  return true;
}

void VltWaiLayer::RemoveAllImages() {
  if (m_images.empty()) return;
  while (!m_images.empty()) RemoveImage(0);
  m_pool.Reset();
  SetModified(1);
}

void VltWaiLayer::SortImages(int key) {
  if (m_images.size() < 2) return;
  struct Keyed {
    int kind;
    double a, b;
    KwString path;
    size_t position;
  };
  std::vector<Keyed> keys(m_images.size());
  for (size_t i = 0; i < m_images.size(); ++i) {
    const _VltWaiImage& r = m_images[i];
    const CoordInfoData& p = r.placement;
    Keyed& k = keys[i];
    k.position = i;
    k.kind = p.Type >= 1 && p.Type <= 3 ? p.Type : 0;
    k.a = k.b = 0;
    if (key == 0) k.path = KwAsciiLower(GetImagePathText(int(i)));
    if (key < 1 || key > 4 || k.kind == 0) continue;
    const bool far = key >= 3, swap = key == 2 || key == 4;
    double first = 0, second = 0;
    if (k.kind == 1) {
      const _FPOINT& c = p.RectCorners[far ? 2 : 0];
      first = c.y, second = c.x;
    } else if (k.kind == 2) {
      const _FPOINT& c = p.DegCorners[far ? 2 : 0];
      first = c.x, second = c.y;
    } else {
      first = p.PaperOrigin.y, second = p.PaperOrigin.x;
      if (far && p.PaperScaleDenomi != 0) {
        first += p.PaperSize[1] / p.PaperScaleDenomi;
        second += p.PaperSize[0] / p.PaperScaleDenomi;
      }
    }
    k.a = swap ? second : first;
    k.b = swap ? first : second;
  }
  auto less = [key](const Keyed& x, const Keyed& y) {
    if (key == 0) {
      if (x.path != y.path) return x.path < y.path;
    } else if (key == 5) {
      return false;  // handled below
    } else {
      if (x.kind != y.kind) return x.kind < y.kind;
      if (key >= 1 && key <= 4) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
      }
    }
    return x.position < y.position;
  };
  std::vector<size_t> order(m_images.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (key == 5) {
    std::stable_sort(order.begin(), order.end(), [this](size_t x, size_t y) { return m_images[x].WE < m_images[y].WE; });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return less(keys[x], keys[y]); });
  }
  std::vector<_VltWaiImage> sorted;
  sorted.reserve(m_images.size());
  for (size_t i : order) sorted.push_back(std::move(m_images[i]));
  m_images = std::move(sorted);
}

// ---- loading ------------------------------------------------------------------------------

KwString VltWaiLayer::ResolveImagePath(const KwString& path) const {
  VltMgr* project = Project();
  if (!project || project->IsNetProject()) return path;
  return KwMakeFullPath(path, project->GetPathName());
}

int VltWaiLayer::GetLoadMode(int index) const {
  const _VltWaiImage* record = GetImage(index);
  if (!record) return 0;
  const KwString path = GetImagePathText(index);
  VltMgr* project = Project();
  const bool net = project && project->IsNetProject();
  if (HasExtension(path, {u".sid", u".ecw", u".jp2"})) return net ? 0 : 1;
  if (IsTiffPath(path)) {
    if (net) return 0;
    if (record->state & _VltWaiImage::kStateTiledTiff) return 2;
    return VltWai::TiffPartialLoad() != 0 ? 1 : 0;
  }
  if (HasExtension(path, {u".wnai"})) return net ? 2 : 3;
  return 0;
}

bool VltWaiLayer::LoadImage(int index) {
  _VltWaiImage* record = GetImage(index);
  if (!record) return false;
  const KwString path = GetImagePathText(index);
  if (path.empty()) {
    record->state = 0;
    return false;
  }
  if (!m_ownerSet) return false;
  std::shared_ptr<PackedDib> dib = m_ownerSet->LoadImageCached(path);
  VltMgr* project = Project();
  if (!dib && project && !project->IsNetProject())
    dib = m_ownerSet->LoadImageCached(KwMakeFullPath(path, project->GetPathName()));
  if (!dib) return false;
  int32_t mode = KwGetProfileInt(u"VltWaiLayer", u"FixBits16Norm", 9);
  if (KwGetProfileInt(u"VltWaiLayer", u"FixBits16RGB", 0) == 1 || UseLibTiffSetting() != 0) mode += 4;
  DibNormalize16Bit(*dib, 8, mode, nullptr);
  record->dib = std::move(dib);
  record->state |= _VltWaiImage::kStateLoaded;
  return true;
}

const PackedDib* VltWaiLayer::LoadImageRegion(int index, _LRECT& rect, double scale) {
  _VltWaiImage* record = GetImage(index);
  if (!record) return nullptr;
  const KwString stored = GetImagePathText(index);
  if (stored.empty()) {
    record->state = 0;
    return nullptr;
  }
  if (!m_ownerSet) return nullptr;
  const KwString path = ResolveImagePath(stored);
  const PackedDib* result = nullptr;
  if (HasExtension(path, {u".wnai"})) {
    result = m_ownerSet->ReadTiledRegion(path, rect, scale, m_color);
  } else if (!IsTiffPath(path)) {
    std::shared_ptr<PackedDib> dib = m_ownerSet->LoadDecoderRegion(path, rect, scale);
    if (dib) record->dib = dib;
    result = dib.get();
  } else if ((record->state & _VltWaiImage::kStateTiledTiff) || VltWai::TiffPartialLoad() > 0) {
    _LRECT larger{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    std::shared_ptr<PackedDib> dib = m_ownerSet->LoadTiffRegion(path, larger, scale, m_color);
    rect = larger;
    if (dib) record->dib = dib;
    result = dib.get();
  }
  if (result) record->state |= _VltWaiImage::kStateLoaded;
  return result;
}

VltWImage* VltWaiLayer::OpenTiledImage(int index) {
  _VltWaiImage* record = GetImage(index);
  if (!record) return nullptr;
  const KwString stored = GetImagePathText(index);
  if (stored.empty()) {
    record->state = 0;
    return nullptr;
  }
  return m_ownerSet ? m_ownerSet->OpenTiledImage(ResolveImagePath(stored)) : nullptr;
}

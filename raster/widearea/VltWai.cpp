#include "raster/widearea/VltWai.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "graphics/KwDibFile.h"
#include "graphics/image/ExtRaster.h"
#include "graphics/image/KwWIC.h"
#include "model/base/CoordInfo.h"
#include "model/project/VltMgr.h"
#include "platform/KwString.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitCodecs.h"
#include "raster/tiff/VltWTiff.h"
#include "raster/widearea/VltWImage.h"

namespace {

int32_t g_tiffPartialLoad = -1;
int32_t g_absPathFirst = -1;

void ReadProcessOptions() {
  if (g_tiffPartialLoad < 0) g_tiffPartialLoad = KwGetProfileInt(u"SystemEnvMgr", u"TiffPartialLoad", 0);
  if (g_absPathFirst < 0) g_absPathFirst = KwGetProfileInt(u"SystemEnvMgr", u"WaiAbsPathFirst", 0);
}

bool SamePath(KwStringView a, KwStringView b) { return KwAsciiEqualNoCase(a, b); }

bool HasExtension(const KwString& path, std::initializer_list<const char16_t*> extensions) {
  const KwSplitPath parts(path);
  for (const char16_t* e : extensions)
    if (KwAsciiEqualNoCase(parts.extension, e)) return true;
  return false;
}

uint64_t CachedBytes(const std::shared_ptr<PackedDib>& dib) { return dib ? DibGetSize(dib.get()) : 0; }

// "." and ".." steps removed, separators kept as written.
KwString CanonicalPath(const KwString& path) {
  std::vector<KwString> kept;
  KwString part;
  KwString head;
  size_t start = 0;
  // A drive or share prefix and a leading separator stay as they are.
  KwString drive;
  KwSplitPathW(path, &drive, nullptr, nullptr, nullptr);
  head = drive;
  start = drive.size();
  if (start < path.size() && KwIsPathSeparator(path[start])) head += path[start++];
  const char16_t sep = KwPathSeparatorFor(path);
  for (size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || KwIsPathSeparator(path[i])) {
      if (part == u"..") {
        if (!kept.empty() && kept.back() != u"..") kept.pop_back();
        else if (head.empty()) kept.push_back(part);
      } else if (!part.empty() && part != u".") {
        kept.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  KwString out = head;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += sep;
    out += kept[i];
  }
  return out;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

VltWai::VltWai() {
  const int32_t layers = KwGetProfileInt(u"SystemEnvMgr", u"WaiLayerNum", 16);
  for (int32_t i = 0; i < std::clamp(layers, 0, 1000); ++i) {
    auto layer = std::make_unique<VltWaiLayer>();
    layer->SetOwnerSet(this);
    m_layers.push_back(std::move(layer));
  }
  m_cacheLimit = KwGetProfileInt(u"SystemEnvMgr", u"WaiCache", 128);
  ReadProcessOptions();
}

VltWai::~VltWai() = default;

const KwRuntimeClass& VltWai::ClassVltWai() {
  static const KwRuntimeClass info{u"VltWai", kSchema, false, &VltWai::CreateObject};
  return info;
}
std::unique_ptr<KwObject> VltWai::CreateObject() { return std::make_unique<VltWai>(); }
const KwRuntimeClass& VltWai::GetRuntimeClass() const { return ClassVltWai(); }

VltWai* VltWai::FromProject(const VltMgr* project) {
  if (!project) return nullptr;
  return dynamic_cast<VltWai*>(project->Held().wideAreaImages.get());
}

int32_t VltWai::TiffPartialLoad() {
  ReadProcessOptions();
  return g_tiffPartialLoad;
}
int32_t VltWai::AbsPathFirst() {
  ReadProcessOptions();
  return g_absPathFirst;
}
void VltWai::ResetProcessOptions() { g_tiffPartialLoad = g_absPathFirst = -1; }

// ---- layers -------------------------------------------------------------------------------

VltWaiLayer* VltWai::GetLayer(int index) const {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return m_layers[size_t(index)].get();
}

int VltWai::AddLayer(VltWaiLayer* layer) {
  if (!layer) return -1;
  layer->SetOwnerSet(this);
  layer->SetOwner(GetOwner());
  m_layers.emplace_back(layer);
  SetModified(1);
  return GetLayerCount() - 1;
}

void VltWai::SetLayerCount(int n) {
  if (n < 0) return;
  while (GetLayerCount() < n) {
    auto layer = std::make_unique<VltWaiLayer>();
    layer->SetOwnerSet(this);
    layer->SetOwner(GetOwner());
    m_layers.push_back(std::move(layer));
  }
  if (GetLayerCount() > n) m_layers.resize(size_t(n));
}

void VltWai::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  for (auto& layer : m_layers) layer->SetOwner(owner);
}

bool VltWai::IsModified() const {
  if (VltBase::IsModified()) return true;
  for (const auto& layer : m_layers)
    if (layer->IsModified()) return true;
  return false;
}

void VltWai::ClearModified() {
  VltBase::ClearModified();
  for (auto& layer : m_layers) layer->ClearModified();
}

// ---- the cache ----------------------------------------------------------------------------

std::shared_ptr<PackedDib> VltWai::Lookup(const KwString& path, double scale, _LRECT* rect) {
  uint64_t sum = 0;
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    const bool hit = SamePath(it->path, path) &&
                     (rect ? it->scale == scale && it->region.left <= rect->left && it->region.right >= rect->right &&
                                 it->region.top <= rect->top && it->region.bottom >= rect->bottom
                           : it->scale == 0);
    if (hit) {
      m_cache.splice(m_cache.end(), m_cache, it);
      WaiCacheEntry& entry = m_cache.back();
      if (rect) *rect = entry.region;
      return entry.dib;
    }
    sum += CachedBytes(it->dib);
  }
  const uint64_t limit = uint64_t(std::max(m_cacheLimit, 0)) * 1048576;
  while (sum > limit && !m_cache.empty()) {
    sum -= CachedBytes(m_cache.front().dib);
    m_cache.pop_front();
  }
  return nullptr;
}

void VltWai::Append(std::shared_ptr<PackedDib> dib, const KwString& path, double scale, const _LRECT* rect) {
  WaiCacheEntry entry;
  entry.dib = std::move(dib);
  entry.path = path;
  entry.scale = scale;
  if (rect) entry.region = *rect;
  m_cache.push_back(std::move(entry));
}

bool VltWai::DropCache(const KwString& path) {
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    if (SamePath(it->path, path)) {
      m_cache.erase(it);
      return true;
    }
  return false;
}

PackedDib VltWai::LoadLocal(const KwString& path) {
  VltImage image;
  if (const VltMgr* project = GetOwner()) image.VltBase::SetPassword(project->GetPassword().c_str(), 0);
  if (!image.LoadFile(path, nullptr, nullptr)) return {};
  return image.DetachDib();
}

PackedDib VltWai::LoadNet(VltMgr& project, const KwString& path) {
  if (!HasExtension(path, {u".jpg", u".jpeg", u".png", u".nai"})) {
    KwString local;
    if (project.FetchNetFile(path.c_str(), local, 0, nullptr) <= 0 || local.empty()) return {};
    PackedDib dib = LoadLocal(local);
    KwDeleteFile(local, 0);
    return dib;
  }
  std::unique_ptr<KwFile> file = project.OpenNetFile(path.c_str(), 0, nullptr);
  if (!file) return {};
  PackedDib dib;
  try {
    if (HasExtension(path, {u".nai"})) {
      file->Seek(0, CFile::begin);
      VltImage image;
      if (image.ReadBody(*file, nullptr, nullptr)) dib = image.DetachDib();
    } else {
      const uint64_t length = file->GetLength();
      std::vector<uint8_t> bytes;
      if (length > 0 && length < (uint64_t(1) << 31)) {
        bytes.resize(size_t(length));
        file->Seek(0, CFile::begin);
        if (file->Read(bytes.data(), uint32_t(length)) != length) bytes.clear();
      }
      if (!bytes.empty()) {
        if (HasExtension(path, {u".png"})) {
          if (KitPngDecode(bytes, dib) != 0) dib.clear();
        } else {
          KwWIC wic;
          PackedDib viaWic = wic.LoadMemory(u".jpg", bytes);
          if (KitJpegDecode(bytes, nullptr, dib) != 0 || dib.empty()) dib = std::move(viaWic);
        }
      }
    }
  } catch (const CFileException&) {
    dib.clear();
  }
  file->Abort();
  return dib;
}

std::shared_ptr<PackedDib> VltWai::LoadImageCached(const KwString& path) {
  if (path.empty()) return nullptr;
  if (auto hit = Lookup(path, 0, nullptr)) return hit;
  VltMgr* project = GetOwner();
  PackedDib dib;
  if (project && project->IsNetProject()) {
    dib = LoadNet(*project, path);
  } else {
    dib = LoadLocal(path);
    const KwString base = project ? project->GetPathName() : KwString();
    if (dib.empty() && project && !base.empty()) {
      if (AbsPathFirst() != 0) dib = LoadLocal(KwCombinePath(path, base));
      if (dib.empty()) dib = LoadLocal(KwMakeFullPath(path, base));
    }
  }
  if (dib.empty()) return nullptr;
  auto shared = std::make_shared<PackedDib>(std::move(dib));
  Append(shared, path, 0, nullptr);
  return shared;
}

double VltWai::NormalizeDecoderFactor(double f) {
  if (f >= 2) {
    double p = 2;
    while (p < f) p *= 2;
    f = p;
  } else if (f <= 0.5) {
    double p = 0.001;
    for (int k = 0; k < 100 && p < f; ++k) p *= 2;
    f = p;
  }
  if (f > 0.5 && f < 2) f = 1;
  return f;
}

double VltWai::NormalizeTiffFactor(double f) {
  if (f >= 2) {
    double p = 2;
    while (p < f) p *= 2;
    return p;
  }
  if (f <= 0.5) {
    double p = 0.5;
    while (p > f && p > 1e-300) p *= 0.5;
    return p;
  }
  return 1;
}

std::shared_ptr<PackedDib> VltWai::LoadDecoderRegion(const KwString& path, _LRECT& rect, double scale) {
  if (path.empty()) return nullptr;
  const double f = NormalizeDecoderFactor(scale);
  if (auto hit = Lookup(path, f, &rect)) return hit;
  PackedDib dib;
  int32_t status = 0;
  _LRECT region = rect;
  if (HasExtension(path, {u".sid"})) dib = ExtRaster2ReadRegion(path, region, f, &status, nullptr);
  else if (HasExtension(path, {u".ecw", u".jp2"})) dib = ExtRasterReadRegion(path, region, f, &status, nullptr);
  else return nullptr;
  if (dib.empty()) return nullptr;
  rect = region;
  auto shared = std::make_shared<PackedDib>(std::move(dib));
  Append(shared, path, f, &rect);
  return shared;
}

std::shared_ptr<PackedDib> VltWai::LoadTiffRegion(const KwString& path, _LRECT& rect, double scale, uint32_t) {
  if (path.empty()) return nullptr;
  const double f = NormalizeTiffFactor(scale);
  if (auto hit = Lookup(path, f, &rect)) return hit;
  VltWTiff* tiff = OpenTiff(path);
  if (!tiff) return nullptr;
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  PackedDib dib = tiff->ReadRegion(r, f);
  if (dib.empty()) return nullptr;
  rect = _LRECT{r.left, r.top, r.right, r.bottom};
  auto shared = std::make_shared<PackedDib>(std::move(dib));
  Append(shared, path, f, &rect);
  return shared;
}

VltWTiff* VltWai::OpenTiff(const KwString& path) {
  for (auto& tiff : m_tiffs)
    if (SamePath(tiff->GetPathName(), path)) return tiff.get();
  auto tiff = std::make_unique<VltWTiff>();
  tiff->SetOwner(GetOwner());
  if (tiff->Open(path) <= 0) return nullptr;
  if (tiff->GetPathName().empty()) tiff->SetPathName(path);
  m_tiffs.push_back(std::move(tiff));
  return m_tiffs.back().get();
}

VltWImage* VltWai::OpenTiledImage(const KwString& path) {
  const KwString canonical = CanonicalPath(path);
  for (auto& image : m_tiled)
    if (SamePath(image->GetPathName(), canonical)) return image.get();
  auto image = std::make_unique<VltWImage>();
  image->SetOwner(GetOwner());
  if (!image->Open(canonical)) return nullptr;
  image->SetMemoryLimit(uint32_t(std::clamp<int64_t>(int64_t(m_cacheLimit) * 524288, 0, UINT32_MAX)));
  m_tiled.push_back(std::move(image));
  return m_tiled.back().get();
}

const PackedDib* VltWai::ReadTiledRegion(const KwString& path, _LRECT& rect, double scale, uint32_t colour) {
  VltWImage* image = OpenTiledImage(path);
  return image ? image->GetImage(rect, scale, colour) : nullptr;
}

bool VltWai::CloseTiledImage(const KwString& path) {
  for (auto it = m_tiled.begin(); it != m_tiled.end(); ++it)
    if (SamePath((*it)->GetPathName(), path)) {
      m_tiled.erase(it);
      return true;
    }
  return false;
}

bool VltWai::CloseTiff(const KwString& path) {
  for (auto it = m_tiffs.begin(); it != m_tiffs.end(); ++it)
    if (SamePath((*it)->GetPathName(), path)) {
      m_tiffs.erase(it);
      return true;
    }
  return false;
}

// ---- the painter's layer choice ---------------------------------------------------------------

bool VltWai::IsLayerShown(int index, const Overrides* overrides) const {
  const VltWaiLayer* layer = GetLayer(index);
  if (!layer) return false;
  if (overrides) {
    auto it = overrides->find(index);
    if (it != overrides->end() && it->second >= 0) return it->second > 0;
  }
  return layer->GetHide() == 0;
}

namespace {

bool HasValidFirstImage(const VltWaiLayer& layer) {
  const _VltWaiImage* first = layer.GetImage(0);
  return first && first->header.biSize == BITMAPINFOHEADER::kSize;
}

}  // namespace

int VltWai::SelectLayerForScale(CoordInfo& view, const RECT& device, const _FRECT& viewRect, double scale,
                                const Overrides* overrides, const std::map<uint32_t, int32_t>* projectLayers) {
  std::vector<int> candidates;
  if (scale > 0) {
    VltMgr* project = GetOwner();
    for (int i = 0; i < GetLayerCount(); ++i) {
      VltWaiLayer& layer = *m_layers[size_t(i)];
      if (layer.GetImageCount() <= 0) continue;
      if (layer.GetFollowProjectLayer() && project) {
        const KwString name = layer.GetName();
        if (VltLayer* linked = project->FindLayer(KwStringView(name))) {
          bool shown = linked->GetStatus() != 0;
          if (projectLayers) {
            auto it = projectLayers->find(linked->GetId());
            if (it != projectLayers->end()) shown = it->second != 0;
          }
          if (!shown || !linked->GetScaleDispControl().IsVisibleAt(scale)) continue;
        }
      }
      if (!IsLayerShown(i, overrides) || !HasValidFirstImage(layer) || !layer.GetScaleDispControl().IsVisibleAt(scale))
        continue;
      candidates.push_back(i);
    }
    if (candidates.empty()) return -1;
    if (candidates.size() == 1) return candidates[0];
  } else {
    for (int i = 0; i < GetLayerCount(); ++i) candidates.push_back(i);
  }
  // The view's resolution in pixels per map unit of the view, against each candidate's
  // first image in the same unit: image pixels over its extent's width in the view's system.
  const double viewWidth = viewRect.maxx - viewRect.minx;
  const double viewPixels = double(device.right - device.left);
  if (!(viewWidth > 0) || !(viewPixels > 0)) {
    for (int i : candidates)
      if (IsLayerShown(i, overrides) && HasValidFirstImage(*m_layers[size_t(i)])) return i;
    return -1;
  }
  const double viewReso = viewPixels / viewWidth;
  int best = -1;
  double bestDistance = 0;
  for (int i : candidates) {
    VltWaiLayer& layer = *m_layers[size_t(i)];
    if (!IsLayerShown(i, overrides) || !HasValidFirstImage(layer)) continue;
    const _VltWaiImage* first = layer.GetImage(0);
    CoordInfo image;
    image.SetCoordParam(first->placement);
    _FRECT extent, inView;
    image.GetExtent(extent);
    if (!image.TransformRectEx(extent, view, inView)) inView = extent;
    const double width = inView.maxx - inView.minx;
    double distance = 1e300;
    if (width > 0 && first->header.biWidth > 0) {
      // Compared on a log scale, so that twice as fine and twice as coarse are equally far.
      distance = std::fabs(std::log(double(first->header.biWidth) / width / viewReso));
    }
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int VltWai::ListDrawLayers(double scale, const Overrides* overrides, std::vector<int32_t>& out, int32_t flags) {
  std::vector<std::pair<double, int>> taken;
  for (int i = 0; i < GetLayerCount(); ++i) {
    VltWaiLayer& layer = *m_layers[size_t(i)];
    if (!IsLayerShown(i, overrides) || !HasValidFirstImage(layer) || !layer.GetScaleDispControl().IsVisibleAt(scale))
      continue;
    _VltWaiImage* first = layer.GetImage(0);
    first->scratch = i;
    taken.emplace_back(first->GetPlacementScale(), i);
  }
  if (taken.size() > 1 && (flags & 6) == 0)
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (((flags >> 1) & 3) == 1) std::reverse(taken.begin(), taken.end());
  out.clear();
  for (const auto& t : taken) out.push_back(t.second);
  return int(out.size());
}

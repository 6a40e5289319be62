// A wide-area slot's records and how it loads them: plain layer files through the set's
// loader, ".wnav" files part by part through their container, database tables for an area
// through the installed spatial source; everything loaded goes into the set's cache.
#include "online/widearea/VltWvecSlot.h"

#include <algorithm>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwTextCodec.h"
#include "foundation/KwUrlFile.h"
#include "model/base/VltKeyList.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerItems.h"
#include "model/project/VltMgr.h"
#include "net/KwHttpClient.h"
#include "online/widearea/VltWLayer.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwLastError.h"

namespace {

bool IsDatabaseSource(const KwString& path) { return !path.empty() && path[0] == u'@'; }

KwString OwnerPath(const VltMgr* owner) { return owner ? const_cast<VltMgr*>(owner)->GetPathName() : KwString(); }

// The fields of a database source text: server, database, driver, table, user, password.
std::array<KwString, 6> SplitSource(const KwString& path) {
  std::array<KwString, 6> fields;
  size_t at = 1;
  for (KwString& field : fields) {
    if (at > path.size()) break;
    const size_t end = path.find(u"\r\n", at);
    field = path.substr(at, end == KwString::npos ? KwString::npos : end - at);
    at = end == KwString::npos ? path.size() + 1 : end + 2;
  }
  return fields;
}

std::string PassPhrase() { return KwUtf16ToUtf8(VltKeyListPassPhrase()); }

// What a database layer takes over from the project layer of its name.
void CopyLayerSettings(VltLayer& to, VltLayer& from) {
  for (int32_t kind = 1; kind <= kVltKindCount; ++kind)
    for (int32_t set = 0; set < 2; ++set)
      if (const LayerDisp* d = from.GetLayerDisp(kind, set)) to.SetLayerDisp(kind, set, *d);
  to.SetScaleDispControl(from.GetScaleDispControl());
  to.NoTextAlign = from.NoTextAlign;
  to.TextInScreen = from.TextInScreen;
}

}  // namespace

bool VltWaHasExtension(KwStringView path, KwStringView extension) {
  return path.size() >= extension.size() &&
         KwAsciiEqualNoCase(path.substr(path.size() - extension.size()), extension);
}

// ---- the record ----------------------------------------------------------------------------

// The display bytes are the layer file's 184-byte display record without its
// 16-byte head and 36-byte tail, so both directions go through that record.
constexpr size_t kDispRecordHead = 16;

std::array<uint8_t, _VltLayerInfoSt::kDispSize> VltDispBytes(const LayerDisp& b) {
  CMemFile file;
  b.Write(file);
  std::array<uint8_t, _VltLayerInfoSt::kDispSize> out{};
  std::copy_n(file.GetBuffer() + kDispRecordHead, out.size(), out.begin());
  return out;
}

LayerDisp VltDispFromBytes(const uint8_t* bytes) {
  std::array<uint8_t, LayerDisp::kRecordSize> record{};
  record[0] = uint8_t(LayerDisp::kRecordSize);
  std::copy_n(bytes, _VltLayerInfoSt::kDispSize, record.begin() + kDispRecordHead);
  CMemFile file(record.data(), record.size(), 0);
  LayerDisp b;
  b.Read(file);
  return b;
}

namespace {

void WriteHead(const _VltLayerInfoSt& s, KwBinaryWriter& out) {
  for (int32_t v : {s.status, s.name, s.path, s.flags, s.nodes, s.arcs, s.polygons, s.points}) out.WriteI32(v);
  s.scale.Write(out);
}

bool ReadHead(_VltLayerInfoSt& s, KwBinaryReader& in) {
  for (int32_t* v : {&s.status, &s.name, &s.path, &s.flags, &s.nodes, &s.arcs, &s.polygons, &s.points}) *v = in.I32();
  return s.scale.Read(in) && in.ok();
}

}  // namespace

void _VltLayerInfoSt::Write(KwBinaryWriter& out) const {
  WriteHead(*this, out);
  for (const auto& d : disp) out.WriteBytes(d.data(), d.size());
  coord.Write(out);
}

void _VltLayerInfoSt::WriteShort(KwBinaryWriter& out) const {
  WriteHead(*this, out);
  for (const auto& d : disp) out.WriteBytes(d.data(), kShortDispSize);
  coord.Write(out);
}

bool _VltLayerInfoSt::Read(KwBinaryReader& in) {
  _VltLayerInfoSt s;
  if (!ReadHead(s, in)) return false;
  for (auto& d : s.disp) in.ReadBytes(d.data(), d.size());
  if (!s.coord.Read(in) || !in.ok()) return false;
  *this = s;
  return true;
}

bool _VltLayerInfoSt::ReadShort(KwBinaryReader& in) {
  _VltLayerInfoSt s;
  if (!ReadHead(s, in)) return false;
  for (auto& d : s.disp) in.ReadBytes(d.data(), kShortDispSize);
  if (!s.coord.Read(in) || !in.ok()) return false;
  *this = s;
  return true;
}

// ---- the slot ------------------------------------------------------------------------------

const KwRuntimeClass& VltWvecSlot::ClassVltWvecSlot() {
  static const KwRuntimeClass info{u"VltWvecSlot", kSchema, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltWvecSlot>(); }};
  return info;
}

const KwRuntimeClass& VltWvecSlot::GetRuntimeClass() const { return ClassVltWvecSlot(); }

VltWvecSlot::VltWvecSlot() = default;
VltWvecSlot::~VltWvecSlot() = default;

_VltLayerInfoSt* VltWvecSlot::GetLayerInfo(int32_t i) {
  return i >= 0 && i < GetItemCount() ? &m_infos[size_t(i)] : nullptr;
}

const _VltLayerInfoSt* VltWvecSlot::GetLayerInfo(int32_t i) const {
  return i >= 0 && i < GetItemCount() ? &m_infos[size_t(i)] : nullptr;
}

KwString VltWvecSlot::GetString(int32_t offset) const {
  if (!HasString(offset)) return {};
  return KwString(m_pool.GetText(uint32_t(offset)));
}

int32_t VltWvecSlot::AddString(const char16_t* text) { return text ? int32_t(m_pool.AddText(text)) : 0; }

int32_t VltWvecSlot::IsWnavLayer(int32_t i) const {
  return i >= 0 && i < GetItemCount() && VltWaHasExtension(GetLayerPath(i), u".wnav") ? 1 : 0;
}

int32_t VltWvecSlot::MakeLayerInfo(VltLayer& layer, _VltLayerInfoSt& info) {
  info = _VltLayerInfoSt{};
  info.status = layer.GetStatus();
  KwString path = layer.GetRawPathName();
  const VltMgr* owner = GetOwner();
  if (!path.empty() && !IsDatabaseSource(path) && owner) {
    const KwString base = OwnerPath(owner);
    if (m_set && m_set->GetRelativePathFlag())
      path = KwMakeRelativePath(base.c_str(), false, path.c_str(), false);
    else
      path = KwCombinePath(path, base);
  }
  info.path = AddString(path.c_str());
  info.name = AddString(layer.GetName().c_str());
  info.nodes = layer.MaxNodeId();
  info.arcs = std::max(layer.MaxArcId(), layer.MaxPolId());
  info.polygons = layer.MaxPolId();
  info.points = layer.MaxPntId();
  info.scale = layer.GetScaleDispControl();
  for (int32_t k = 0; k < 4; ++k)
    if (const LayerDisp* d = layer.GetLayerDisp(VltIndexToItemType(k), 1)) info.disp[size_t(k)] = VltDispBytes(*d);
  layer.GetCoordParam(info.coord);
  return 1;
}

int32_t VltWvecSlot::AddLayerInfo(const _VltLayerInfoSt& info) {
  const KwString path = GetString(info.path);
  for (size_t i = 0; i < m_infos.size(); ++i) {
    if (KwAsciiEqualNoCase(GetString(m_infos[i].path), path)) {
      m_infos[i] = info;
      return int32_t(i);
    }
  }
  m_infos.push_back(info);
  SetModified(1);
  return GetItemCount() - 1;
}

int32_t VltWvecSlot::AddLayer(const std::shared_ptr<VltLayer>& layer, int32_t options) {
  if (!layer) return -1;
  if (options & kAddNamedSource) layer->SetPathName(u"@" + layer->GetName());
  if (options & kAddDatabase) {
    auto key = [&](const char16_t* name) { return layer->GetKey(name, u""); };
    const KwString server = key(u"SQLSpatialServer"), database = key(u"SQLSpatialDatabase"),
                   driver = key(u"SQLSpatialDriver"), table = key(u"SQLSpatialTable"), user = key(u"SQLSpatialUser");
    const KwString password = layer->GetKeyDecrypted(u"SQLSpatialPass", u"");
    if (server.empty() || database.empty() || table.empty() || driver.empty()) return -1;
    KwString encoded;
    KwEncodeKeyed(encoded, password.c_str(), PassPhrase().c_str());
    layer->SetPathName(u"@" + server + u"\r\n" + database + u"\r\n" + driver + u"\r\n" + table + u"\r\n" + user +
                       u"\r\n" + encoded + u"\r\n");
  }
  if (layer->GetRawPathName().empty()) return -1;
  _VltLayerInfoSt info;
  MakeLayerInfo(*layer, info);
  info.flags |= 1;
  if (options & kAddHidden) info.status = 0;
  const int32_t index = AddLayerInfo(info);
  if ((options & kAddCache) && m_set) {
    layer->SetOwner(GetOwner());
    CacheLayer(GetString(m_infos[size_t(index)].path), layer);
  }
  return index;
}

void VltWvecSlot::ResetRecords() {
  m_infos.clear();
  m_pool.Reset();
}

void VltWvecSlot::Clear() {
  if (m_infos.empty()) return;
  if (m_set) m_set->ClearCache();
  ResetRecords();
  SetModified(1);
}

int32_t VltWvecSlot::FindLayerByName(KwStringView name, _VltLayerInfoSt* out) const {
  for (int32_t i = GetItemCount() - 1; i >= 0; --i) {
    if (GetString(m_infos[size_t(i)].name) != name) continue;
    if (out) {
      *out = m_infos[size_t(i)];
      if (m_set && m_set->IsCached(GetString(out->path))) out->status |= _VltLayerInfoSt::kStatusCached;
    }
    return i;
  }
  return -1;
}

int32_t VltWvecSlot::IsLayerVisibleAtScale(int32_t i, double denominator) const {
  const _VltLayerInfoSt* info = GetLayerInfo(i);
  if (!info) return 0;
  return ScaleDispControl::Contains(&info->scale, denominator) ? 1 : 0;
}

void VltWvecSlot::CacheLayer(const KwString& path, const std::shared_ptr<VltBase>& object) {
  if (m_set) m_set->AddCachedLayer(object, path);
}

// ---- loading -------------------------------------------------------------------------------

std::shared_ptr<VltLayer> VltWvecSlot::LoadDatabaseLayer(int32_t i, const KwString& path, const _FRECT& area,
                                                         bool& handled) {
  handled = false;
  const std::array<KwString, 6> f = SplitSource(path);
  if (f[3].empty()) return nullptr;
  handled = true;
  _VltLayerInfoSt& info = m_infos[size_t(i)];
  std::shared_ptr<VltWvecSpatialSource> source = VltWideArea().spatialSource;
  if (!source) {
    info.flags &= ~1;
    KwSetLastError(kKwErrNotAvailable, u"database sources are not available");
    return nullptr;
  }
  VltWvecSpatialSource::Request request;
  request.server = f[0];
  request.database = f[1];
  request.driver = f[2];
  request.table = f[3];
  request.user = f[4];
  KwDecodeKeyed(request.password, f[5].c_str(), PassPhrase().c_str());
  request.coordType = info.coord.Type;
  request.datum = info.coord.JGD;
  request.zone = info.coord.RectKei;
  request.utmZone = info.coord.UtmZone;
  request.area = area;
  std::shared_ptr<VltLayer> layer(source->ReadLayer(request));
  if (!layer) return nullptr;
  _ROTRECT frame;
  frame.cx = (area.minx + area.maxx) / 2;
  frame.cy = (area.miny + area.maxy) / 2;
  frame.width = area.maxx - area.minx;
  frame.height = area.maxy - area.miny;
  layer->SetFrame(frame);
  VltMgr* owner = GetOwner();
  layer->SetOwner(owner);
  layer->FixupItems(0xFFFF);
  if (owner) {
    const KwString name = GetString(info.name);
    if (VltLayer* match = owner->FindLayerByName(name.c_str())) {
      if (match->GetStatus() == 0 && match != owner->GetCurrentLayer()) return nullptr;
      CopyLayerSettings(*layer, *match);
    }
  }
  CacheLayer(path, layer);
  return layer;
}

std::shared_ptr<VltLayer> VltWvecSlot::LoadLayer(int32_t i, const _FRECT* area) {
  if (i < 0 || i >= GetItemCount()) return nullptr;
  const KwString p = GetString(m_infos[size_t(i)].path);
  if (VltWaHasExtension(p, u".wnav")) return nullptr;
  if (m_set) {
    if (auto cached = std::dynamic_pointer_cast<VltLayer>(m_set->FindCachedLayer(p))) {
      if (!IsDatabaseSource(p) || !area) return cached;
      _FRECT extent;
      cached->GetExtent(extent);
      constexpr double e = 1e-9;
      if (extent.minx <= area->minx + e && area->maxx - e <= extent.maxx && extent.miny <= area->miny + e &&
          area->maxy - e <= extent.maxy)
        return cached;
    }
  }
  VltMgr* owner = GetOwner();
  const bool net = owner && owner->IsNetProject();
  if (IsDatabaseSource(p) && area) {
    bool handled = false;
    std::shared_ptr<VltLayer> layer = LoadDatabaseLayer(i, p, *area, handled);
    if (handled) return layer;
  }
  _VltLayerInfoSt& info = m_infos[size_t(i)];
  const VltWaLoadLayerFn callback = VltWaLine::GetLoadLayerCallback();
  std::shared_ptr<VltLayer> layer;
  const KwString base = OwnerPath(owner);
  if (!callback || net) {
    if (p.empty() || IsDatabaseSource(p)) return nullptr;
    if (net) {
      std::unique_ptr<KwFile> file = owner->OpenNetFile(p.c_str(), 1, nullptr);
      if (!file) return nullptr;
      auto read = std::make_shared<VltLayer>();
      read->SetPackOnLoad(0);
      file->SeekToBegin();
      bool ok = false;
      try {
        ok = read->ReadNav(*file, nullptr, nullptr, 7) != 0;
      } catch (const CFileException&) {
      }
      DeleteDownloadFile(std::move(file));
      if (!ok) {
        info.flags &= ~1;
        return nullptr;
      }
      info.flags |= 1;
      read->SetPathName(p);
      layer = std::move(read);
    } else {
      auto read = std::make_shared<VltLayer>();
      if (owner) read->SetPassword(owner->GetPassword().c_str(), 0);
      read->SetPackOnLoad(0);
      const KwString full = KwMakeFullPath(p, base);
      bool ok = false;
      try {
        if (VltWaHasExtension(full, u".navzz")) {
          ok = read->LoadFile(full, nullptr, nullptr);
        } else if (std::unique_ptr<CFile> file = KwOpenFile(full)) {
          ok = read->ReadNav(*file, nullptr, nullptr, 7) != 0;
          file.reset();
          if (!ok) ok = read->LoadFile(full, nullptr, nullptr);
        }
      } catch (const CFileException&) {
        ok = false;
      }
      if (!ok) {
        info.flags &= ~1;
        return nullptr;
      }
      info.flags |= 1;
      read->SetPathName(full);
      layer = std::move(read);
    }
    layer->SetOwner(owner);
    CacheLayer(p, layer);
    layer->FixupItems(0xFFFF);
    return layer;
  }
  const KwString full = KwMakeFullPath(p, base);
  std::unique_ptr<VltLayer> read = callback(full, owner ? owner->GetPassword() : KwString(), 7, nullptr, nullptr);
  if (!read) {
    info.flags &= ~1;
    return nullptr;
  }
  info.flags |= 1;
  layer = std::move(read);
  layer->SetPathName(full);
  layer->SetOwner(owner);
  CacheLayer(p, layer);
  layer->FixupItems(0xFFFF);
  return layer;
}

std::shared_ptr<VltWLayer> VltWvecSlot::WideLayer(int32_t i) {
  if (i < 0 || i >= GetItemCount()) return nullptr;
  const KwString p = GetString(m_infos[size_t(i)].path);
  std::shared_ptr<VltWLayer> wide;
  if (m_set) wide = std::dynamic_pointer_cast<VltWLayer>(m_set->FindCachedLayer(p));
  if (wide) return wide;
  const KwString full = KwMakeFullPath(p, OwnerPath(GetOwner()));
  wide = std::make_shared<VltWLayer>();
  if (!wide->Open(full, 0)) return nullptr;
  CacheLayer(p, wide);
  return wide;
}

int32_t VltWvecSlot::OpenWideLayer(int32_t i, const _FRECT& area, std::vector<int32_t>& parts) {
  if (std::shared_ptr<VltWLayer> wide = WideLayer(i)) wide->CollectParts(area, parts);
  return int32_t(parts.size());
}

std::shared_ptr<VltLayer> VltWvecSlot::LoadWideLayerPart(int32_t i, int32_t part) {
  std::shared_ptr<VltWLayer> wide = WideLayer(i);
  if (!wide) return nullptr;
  std::shared_ptr<VltLayer> layer = wide->LoadPart(part);
  if (!layer) return nullptr;
  layer->SetOwner(GetOwner());
  layer->FixupItems(0xFFFF);
  return layer;
}

void VltWvecSlot::ReplaceTexts(const std::vector<KwString>& texts) {
  VltTextHeap pool;
  for (size_t i = 0; i < m_infos.size(); ++i) {
    m_infos[i].path = int32_t(pool.AddText(texts[2 * i]));
    m_infos[i].name = int32_t(pool.AddText(texts[2 * i + 1]));
  }
  m_pool = std::move(pool);
}

void VltWvecSlot::RefreshLayerInfos() {
  const KwString base = OwnerPath(GetOwner());
  for (_VltLayerInfoSt& info : m_infos) {
    const KwString full = KwMakeFullPath(GetString(info.path), base);
    VltLayer layer;
    bool ok = false;
    try {
      ok = layer.LoadPath(full, 1, nullptr) != 0;
    } catch (const CFileException&) {
      ok = false;
    }
    if (!ok) {
      info.flags &= ~1;
      continue;
    }
    const int32_t status = info.status;
    MakeLayerInfo(layer, info);
    info.status = status;
    info.flags |= 1;
  }
  std::vector<KwString> texts;
  for (const _VltLayerInfoSt& info : m_infos) {
    texts.push_back(GetString(info.path));
    texts.push_back(GetString(info.name));
  }
  ReplaceTexts(texts);
  SetModified(1);
}

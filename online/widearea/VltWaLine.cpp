// The wide-area vector set: slots, the shared layer cache with its use stamps, the
// default layer loader, the current binary body and the XML form.
#include "online/widearea/VltWaLine.h"

#include <algorithm>

#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwProfile.h"
#include "foundation/KwUrlFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSection.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";
constexpr int32_t kHeaderSize = 544;
constexpr int32_t kVersion = 700;
constexpr int32_t kEntrySize = 24;

}  // namespace

VltWideAreaServices& VltWideArea() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<VltWideAreaServices>();
  static VltWideAreaServices fallback;
  return fallback;
}

void VltSetWvecSpatialSource(std::shared_ptr<VltWvecSpatialSource> source) {
  VltWideArea().spatialSource = std::move(source);
}

const KwRuntimeClass& VltWaLine::ClassVltWaLine() {
  static const KwRuntimeClass info{u"VltWaLine", kSchema, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltWaLine>(); }};
  return info;
}

const KwRuntimeClass& VltWaLine::GetRuntimeClass() const { return ClassVltWaLine(); }

VltWaLine::VltWaLine() {
  const int32_t slots = KwGetProfileInt(kSection, u"WalineSlotNum", 32);
  m_cacheSize = KwGetProfileInt(kSection, u"WalineCache", 16);
  for (int32_t i = 0; i < slots; ++i) {
    std::unique_ptr<VltWvecSlot> slot = NewSlot();
    slot->SetName(KwFormat(u"%s-%d", u"SLOT", i + 1).c_str());
    slot->ClearModified();
    m_slots.push_back(std::move(slot));
  }
  m_layerOrder = 0;
  m_relativePaths = KwGetProfileInt(kSection, u"WalineRelativePath", 1);
}

VltWaLine::~VltWaLine() {
  ClearCache();
  m_slots.clear();
}

std::unique_ptr<VltWvecSlot> VltWaLine::NewSlot() {
  auto slot = std::make_unique<VltWvecSlot>();
  slot->SetOwningSet(this);
  return slot;
}

void VltWaLine::AppendSlot(std::unique_ptr<VltWvecSlot> slot) {
  slot->SetOwningSet(this);
  slot->SetOwner(GetOwner());
  m_slots.push_back(std::move(slot));
}

VltWvecSlot* VltWaLine::GetSlot(int32_t index) const {
  return index >= 0 && index < GetSlotCount() ? m_slots[size_t(index)].get() : nullptr;
}

int32_t VltWaLine::FindSlot(KwStringView name) const {
  for (size_t i = 0; i < m_slots.size(); ++i)
    if (m_slots[i]->GetName() == name) return int32_t(i);
  return -1;
}

int32_t VltWaLine::AddSlot(const char16_t* name) {
  std::unique_ptr<VltWvecSlot> slot = NewSlot();
  if (name && *name)
    slot->SetName(name);
  else
    slot->SetName(KwFormat(u"%s-%d", u"SLOT", GetSlotCount() + 1).c_str());
  slot->ClearModified();
  AppendSlot(std::move(slot));
  SetModified(1);
  return GetSlotCount();
}

int32_t VltWaLine::CountRegisteredLayers() const {
  int32_t n = 0;
  for (const auto& slot : m_slots) n += slot->GetItemCount();
  return n;
}

int32_t VltWaLine::CollectVisibleSlots(std::vector<int32_t>& out, int32_t nonEmptyOnly) const {
  for (int32_t i = 0; i < GetSlotCount(); ++i)
    if (!nonEmptyOnly || m_slots[size_t(i)]->GetItemCount() > 0) out.push_back(i);
  if (out.size() > 1) {
    // Lower draw option first; among equal options the higher slot number first.
    std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(), [&](int32_t a, int32_t b) {
      return m_slots[size_t(a)]->GetDrawOption() < m_slots[size_t(b)]->GetDrawOption();
    });
  }
  return int32_t(out.size());
}

// ---- cache ---------------------------------------------------------------------------------

void VltWaLine::SetCacheSize(int32_t n) {
  if (n <= 0) {
    ClearCache();
    return;
  }
  if (n < GetCachedCount()) ClearCache();
  m_cacheSize = n;
}

void VltWaLine::ClearCache() { m_cache.clear(); }

void VltWaLine::AddCachedLayer(std::shared_ptr<VltBase> object, const KwString& path) {
  VltWideAreaServices& services = VltWideArea();
  const uint32_t stamp = services.useCounter++;
  m_cache.erase(path);
  if (GetCachedCount() >= m_cacheSize && !m_cache.empty()) {
    uint32_t oldest = m_cache.begin()->second.stamp;
    for (const auto& [key, entry] : m_cache) oldest = std::min(oldest, entry.stamp);
    const uint32_t threshold = oldest + (services.useCounter - oldest) / 4;
    int deleted = 0;
    for (auto it = m_cache.begin(); it != m_cache.end() && deleted < 5;) {
      if (it->second.stamp <= threshold) {
        it = m_cache.erase(it);
        ++deleted;
      } else {
        ++it;
      }
    }
  }
  m_cache[path] = Cached{std::move(object), stamp};
}

std::shared_ptr<VltBase> VltWaLine::FindCachedLayer(const KwString& path) {
  auto it = m_cache.find(path);
  if (it == m_cache.end()) return nullptr;
  it->second.stamp = VltWideArea().useCounter++;
  return it->second.object;
}

// ---- options -------------------------------------------------------------------------------

void VltWaLine::SetLayerOrderFlag(int32_t flag) {
  m_layerOrder = flag;
  SetModified(1);
}

void VltWaLine::SetLoadLayerCallback(VltWaLoadLayerFn callback) { VltWideArea().loadLayer = callback; }
VltWaLoadLayerFn VltWaLine::GetLoadLayerCallback() { return VltWideArea().loadLayer; }

std::unique_ptr<VltLayer> VltWaLine::LoadLayerFile(const KwString& path, const KwString& password, int32_t,
                                                   int32_t* error, KwProgress* progress) {
  if (path.empty() || path[0] == u'@') return nullptr;
  auto layer = std::make_unique<VltLayer>();
  layer->SetPackOnLoad(0);
  if (!password.empty()) layer->SetPassword(password.c_str(), 0);
  try {
    if (VltWaHasExtension(path, u".nav")) {
      std::unique_ptr<CFile> file = KwOpenFile(path);
      if (!file) return nullptr;
      if (!layer->ReadNav(*file, error, progress, 7)) return nullptr;
      return layer;
    }
    if (!layer->LoadFile(path, error, progress)) return nullptr;
  } catch (const CFileException&) {
    return nullptr;
  }
  return layer;
}

// ---- overrides -----------------------------------------------------------------------------

void VltWaLine::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  for (auto& slot : m_slots) slot->SetOwner(owner);
}

void VltWaLine::SetModified(int32_t flag) {
  const bool was = IsModified();
  VltBase::SetModified(flag);
  if (was != (flag != 0)) {
    VltMgr* owner = GetOwner();
    NotifyModelEvent(11, int32_t(GetId()), owner ? int32_t(owner->GetId()) : 0, 1, 0, 0);
  }
}

bool VltWaLine::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  const int64_t start = int64_t(file.GetPosition());
  const int32_t n = GetSlotCount();
  try {
    KwBinaryWriter header;
    header.WriteI32(kHeaderSize);
    header.WriteI32(kVersion);
    header.WriteZeros(8);
    header.WriteI32(CountRegisteredLayers());
    header.WriteI32(m_cacheSize);
    header.WriteI32(n);
    header.WriteI32(m_layerOrder);
    header.WriteZeros(512);
    VltWriteBuffer(file, header);
    KwBinaryWriter zeros;
    zeros.WriteZeros(size_t(n) * kEntrySize);
    VltWriteBuffer(file, zeros);
    KwBinaryWriter dir;
    int64_t end = int64_t(file.GetPosition());
    for (const auto& slot : m_slots) {
      const int64_t begin = int64_t(file.GetPosition());
      if (!slot->WriteBody(file, nullptr, nullptr)) throw CFileException(CFileException::genericException, -1, {});
      end = int64_t(file.GetPosition());
      dir.WriteI32(slot->GetItemCount());
      dir.WriteZeros(4);
      dir.WriteI64(end - begin);
      dir.WriteI64(begin - start);
    }
    file.Seek(start + kHeaderSize, CFile::begin);
    VltWriteBuffer(file, dir);
    file.Seek(end, CFile::begin);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrWriteFailed, u"the wide-area vector set could not be written");
  }
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}

bool VltWaLine::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t header[kHeaderSize];
  const bool whole = VltReadExact(file, header, kHeaderSize);
  KwBinaryReader r(std::span<const uint8_t>(header, kHeaderSize));
  const int32_t size = whole ? r.I32() : 0;
  const int32_t version = whole ? r.I32() : 0;
  if (!whole || size != kHeaderSize || version < kVersion) {
    if (error) *error = kVltErrReadFailed;
    file.Seek(start, CFile::begin);
    int32_t older = 0;
    const bool ok = ReadBodyV600(file, start, &older, progress);
    if (error) *error = ok ? kVltErrNone : older;
    return ok;
  }
  r.Skip(12);
  const int32_t cacheSize = r.I32();
  const int32_t n = r.I32();
  const int32_t layerOrder = r.I32();
  // The directory and every slot body are read into new slots first, so that a damaged
  // body leaves the set as it was.
  std::vector<std::unique_ptr<VltWvecSlot>> read;
  if (n > 0) {
    if (n > KwGetCountLimit(kVltWaLimitSlotsKey, kVltWaLimitSlotsDefault) ||
        uint64_t(n) * kEntrySize > VltBytesLeft(file))
      return VltFail(error, kVltErrBroken, u"the wide-area set's slot directory does not fit its body");
    std::vector<uint8_t> dir(size_t(n) * kEntrySize);
    if (!VltReadExact(file, dir.data(), dir.size()))
      return VltFail(error, kVltErrReadFailed, u"the wide-area set's slot directory is short");
    const uint64_t length = file.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      KwBinaryReader e(std::span<const uint8_t>(dir.data() + size_t(i) * kEntrySize, kEntrySize));
      e.Skip(16);
      const int64_t offset = e.I64();
      if (offset < 0 || uint64_t(start) + uint64_t(offset) >= length)
        return VltFail(error, kVltErrBroken, KwFormat(u"slot %d of the wide-area set lies outside its body", i));
      file.Seek(start + offset, CFile::begin);
      std::unique_ptr<VltWvecSlot> slot = NewSlot();
      if (!slot->ReadBody(file, nullptr, progress))
        return VltFail(error, kVltErrBroken, KwFormat(u"slot %d of the wide-area set cannot be read", i));
      read.push_back(std::move(slot));
    }
  }
  TakeReadSlots(read, cacheSize);
  m_layerOrder = layerOrder;
  if (error) *error = kVltErrNone;
  return true;
}

void VltWaLine::TakeReadSlots(std::vector<std::unique_ptr<VltWvecSlot>>& read, int32_t cacheSize) {
  if (cacheSize > 0) SetCacheSize(cacheSize);
  if (!read.empty()) ClearCache();
  for (size_t i = 0; i < read.size(); ++i) {
    if (int32_t(i) < GetSlotCount()) {
      read[i]->SetOwner(GetOwner());
      m_slots[i] = std::move(read[i]);
    } else {
      AppendSlot(std::move(read[i]));
    }
  }
}

// ---- XML -----------------------------------------------------------------------------------

void VltWaLine::XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || !parser || !XmlNameIs(element->GetName(), u"VltWvecSlot")) return;
  std::unique_ptr<VltWvecSlot> slot = NewSlot();
  VltWvecSlot* raw = slot.get();
  AppendSlot(std::move(slot));
  parser->PushTarget(raw);
}

int32_t VltWaLine::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element) return 0;
  const KwString& name = element->GetName();
  if (XmlNameIs(name, u"Cache")) {
    if (const COXAttribute* a = element->FindAttribute(u"Num")) SetCacheSize(KwXmlGetAttrInt(a));
    return 1;
  }
  if (XmlNameIs(name, u"LayerOrder")) {
    if (const COXAttribute* a = element->FindAttribute(u"Flag")) SetLayerOrderFlag(KwXmlGetAttrInt(a));
    return 1;
  }
  if (XmlNameIs(name, u"VltWaLine")) {
    XmlEndObject(parser);
    return 1;
  }
  return 0;
}

void VltWaLine::XmlEndObject(VltBaseParser*) { ClearModified(); }

bool VltWaLine::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) {
  if (CountRegisteredLayers() == 0) return true;
  writer.PrintLine(depth, u"<VltWaLine>");
  writer.PrintLine(depth + 1, u"<Cache Num=\"%d\" />", m_cacheSize);
  writer.PrintLine(depth + 1, u"<LayerOrder Flag=\"%d\" />", m_layerOrder);
  int32_t last = -1;
  for (int32_t i = 0; i < GetSlotCount(); ++i)
    if (m_slots[size_t(i)]->GetItemCount() > 0) last = i;
  for (int32_t i = 0; i <= last; ++i) {
    writer.SetOption(u"VltWvecSlot", i);
    m_slots[size_t(i)]->WriteXmlElement(writer, depth + 1, progress);
  }
  writer.PrintLine(depth, u"</VltWaLine>\r\n");
  return true;
}

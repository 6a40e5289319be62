#include "model/project/file/VltProjectFile.h"

#include "foundation/KwPath.h"
#include "model/base/VltFileError.h"
#include "model/project/VltMgr.h"
#include "platform/Runtime.h"

// ---- project header ----------------------------------------------------------------------

std::vector<uint8_t> VltProjectHeader::Serialize() const {
  std::vector<uint8_t> bytes(kVltProjectHeaderSize, 0);
  vlt_le::Put32(&bytes[0], uint32_t(size));
  vlt_le::Put32(&bytes[4], uint32_t(version));
  vlt_le::Put32(&bytes[8], uint32_t(lockMode));
  vlt_le::Put32(&bytes[12], uint32_t(netFlag));
  bytes[16] = linkedLayerOption;
  bytes[17] = linkedDbOption;
  bytes[18] = relativePaths;
  for (int n = 0; n < kVltProjectEntries; ++n) {
    uint8_t* e = &bytes[size_t(kVltProjectDirOffset + n * int(_FILEPTR::kSize))];
    vlt_le::Put32(e, uint32_t(dir[size_t(n)].count));
    vlt_le::Put64(e + 8, uint64_t(dir[size_t(n)].size));
    vlt_le::Put64(e + 16, uint64_t(dir[size_t(n)].offset));
  }
  return bytes;
}

bool VltProjectHeader::Parse(const uint8_t* bytes, size_t length) {
  if (length < size_t(kVltProjectHeaderSize)) return false;
  size = int32_t(vlt_le::Get32(bytes));
  if (size != kVltProjectHeaderSize) return false;
  version = int32_t(vlt_le::Get32(bytes + 4));
  lockMode = int32_t(vlt_le::Get32(bytes + 8));
  netFlag = int32_t(vlt_le::Get32(bytes + 12));
  linkedLayerOption = bytes[16];
  linkedDbOption = bytes[17];
  relativePaths = bytes[18];
  for (int n = 0; n < kVltProjectEntries; ++n) {
    const uint8_t* e = bytes + kVltProjectDirOffset + n * int(_FILEPTR::kSize);
    _FILEPTR& entry = dir[size_t(n)];
    entry.count = int32_t(vlt_le::Get32(e));
    entry.reserved = 0;
    entry.size = int64_t(vlt_le::Get64(e + 8));
    entry.offset = int64_t(vlt_le::Get64(e + 16));
  }
  return true;
}

// ---- kept sections -----------------------------------------------------------------------

namespace {
using Slot = std::unique_ptr<VltBase>*;
using List = std::vector<std::unique_ptr<VltBase>>*;
}  // namespace

const std::vector<VltKeptSectionInfo>& VltKeptSections() {
  using F = VltKeptForm;
  static const std::vector<VltKeptSectionInfo> table = {
      {11, 1u << 7, F::kBody, u"VltImage", u"IndexMap", [](VltMgr& p) -> Slot { return &p.Held().indexMap; }},
      {12, 1u << 8, F::kBody, u"VltWai", u"広域イメージ", [](VltMgr& p) -> Slot { return &p.Held().wideAreaImages; }},
      {13, 1u << 9, F::kBody, u"VltWaLine", u"広域ライン", [](VltMgr& p) -> Slot { return &p.Held().wideAreaLines; }},
      {41, 1u << 12, F::kBytes, nullptr, nullptr},
      {18, 1u << 16, F::kBody, u"VltImage", u"Thumbnail", [](VltMgr& p) -> Slot { return &p.Held().thumbnail; }},
      {23, 1u << 17, F::kBytes, nullptr, nullptr},
      {39, 1u << 27, F::kItems, u"VltWMSclient", u"WMS", nullptr,
       [](VltMgr& p) -> List { return &p.Held().wmsClients; }},
      {43, 1u << 27, F::kItems, u"VltWMTSclient", u"WMTS", nullptr,
       [](VltMgr& p) -> List { return &p.Held().wmtsClients; }},
      {44, 1u << 27, F::kBody, u"VltCJBK", u"VltCJBK", [](VltMgr& p) -> Slot { return &p.Held().webTiles; }},
      {45, 1u << 27, F::kItems, u"CJShape", u"CJShape", nullptr, [](VltMgr& p) -> List { return &p.Held().cjShapes; }},
      {46, 1u << 20, F::kItems, nullptr, u"ScreenOverlay"},
      {47, 1u << 27, F::kItems, u"TRShape", u"TRShape", nullptr, [](VltMgr& p) -> List { return &p.Held().shapes; }, 2},
      {48, 1u << 28, F::kBody, u"CLPPrm", u"CLP", [](VltMgr& p) -> Slot { return &p.Held().clpParams; }},
      {49, 1u << 27, F::kBody, u"VltCJBK", u"VltCJBK2", [](VltMgr& p) -> Slot { return &p.Held().webTiles2; }},
      {51, 1u << 11, F::kBytes, nullptr, nullptr},
      {53, 1u << 11, F::kBytes, nullptr, nullptr},
      {54, 1u << 29, F::kBody, u"Vlt3DPrm", u"VLT_3D_DRAW", [](VltMgr& p) -> Slot { return &p.Held().params3d; }},
      {56, 1u << 11, F::kBytes, nullptr, nullptr},
  };
  return table;
}

const VltKeptSectionInfo* VltFindKeptSection(int entry) {
  for (const VltKeptSectionInfo& info : VltKeptSections())
    if (info.entry == entry) return &info;
  return nullptr;
}

// ---- the project's parts -----------------------------------------------------------------

namespace {
constexpr char16_t kPartsName[] = u"@ProjectFileParts";
}

VltProjectFileParts& VltFileParts(VltMgr& project) {
  if (auto* parts = VltFindFileParts(project)) return *parts;
  auto made = std::make_unique<VltProjectFileParts>();
  VltProjectFileParts& ref = *made;
  project.SetNamedObject(kPartsName, std::move(made));
  return ref;
}

VltProjectFileParts* VltFindFileParts(const VltMgr& project) {
  return dynamic_cast<VltProjectFileParts*>(project.GetNamedObject(kPartsName));
}

VltProjectDepths& VltProjectDepth() {
  // Used on the main thread only; nested reads and writes see the same counters.
  static VltProjectDepths depths;
  return depths;
}

// ---- item tables -------------------------------------------------------------------------

bool VltReadItemTable(CFile& file, int32_t count, int64_t sectionSize, std::vector<_FILEPTR>& out) {
  out.clear();
  if (count <= 0) return true;
  const uint64_t bytes = uint64_t(count) * _FILEPTR::kSize;
  if (sectionSize < 0 || bytes > uint64_t(sectionSize) || bytes > VltBytesLeft(file)) return false;
  std::vector<uint8_t> table(static_cast<size_t>(bytes));
  if (!VltReadExact(file, table.data(), table.size())) return false;
  out.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = &table[size_t(i) * _FILEPTR::kSize];
    out[size_t(i)].count = int32_t(vlt_le::Get32(e));
    out[size_t(i)].size = int64_t(vlt_le::Get64(e + 8));
    out[size_t(i)].offset = int64_t(vlt_le::Get64(e + 16));
  }
  return true;
}

void VltWriteItemTable(CFile& file, const std::vector<_FILEPTR>& items) {
  if (items.empty()) return;
  std::vector<uint8_t> table(items.size() * _FILEPTR::kSize, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    uint8_t* e = &table[i * _FILEPTR::kSize];
    vlt_le::Put32(e, uint32_t(items[i].count));
    vlt_le::Put64(e + 8, uint64_t(items[i].size));
    vlt_le::Put64(e + 16, uint64_t(items[i].offset));
  }
  file.Write(table.data(), uint32_t(table.size()));
}

VltItemTableWriter::VltItemTableWriter(CFile& file, int64_t start, size_t count)
    : m_file(file), m_start(start), m_items(count) {
  m_at = file.GetPosition();
  std::vector<uint8_t> zeros(count * _FILEPTR::kSize, 0);
  if (!zeros.empty()) file.Write(zeros.data(), uint32_t(zeros.size()));
}

void VltItemTableWriter::BeginItem(size_t i, int32_t kind) {
  m_items[i].count = kind;
  m_items[i].offset = int64_t(m_file.GetPosition()) - m_start;
}

void VltItemTableWriter::EndItem(size_t i) {
  m_items[i].size = int64_t(m_file.GetPosition()) - m_start - m_items[i].offset;
}

void VltItemTableWriter::Finish() {
  if (m_items.empty()) return;
  const int64_t end = int64_t(m_file.GetPosition());
  m_file.Seek(int64_t(m_at), CFile::begin);
  VltWriteItemTable(m_file, m_items);
  m_file.Seek(end, CFile::begin);
}

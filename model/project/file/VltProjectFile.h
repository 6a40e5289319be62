#pragma once
// The binary project file: the 1568-byte project header with its directory of 64
// `_FILEPTR` entries, the section mask, and what a project keeps of the file beyond the
// objects it already models. Every offset in the file is relative to the project start
// (where the project's info block begins), so an embedded project is self-contained.
//
// Sections whose objects belong to later subsystems (images, meshes, TIN surfaces, tile
// layers, drawing shapes ...) are kept as they were read and written back unchanged:
// single sections as bytes, list sections item by item. An item or single object whose
// class is linked in (VltRegisterHandoff) is created by that class and reads its own
// body; otherwise it is a VltKeptObject that gives back exactly the bytes it read.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/base/VltBase.h"
#include "model/base/VltKeptObject.h"
#include "model/base/VltLinkedFiles.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"

class VltMgr;

// Little-endian fields of the fixed records.
namespace vlt_le {
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
}  // namespace vlt_le

// Error codes of the project readers and writers beside those of VltFileError.h.
inline constexpr int32_t kVltErrCancelledRead = 9;
inline constexpr int32_t kVltErrNeedsNewer = 1004;  // the file needs a newer program
inline constexpr int32_t kVltErrNoLayers = 1010;
inline constexpr int32_t kVltErrDbLinkUnconnected = 1012;

inline constexpr int32_t kVltProjectHeaderSize = 1568;
inline constexpr int32_t kVltProjectHeaderVersion = 0x7000;
inline constexpr int32_t kVltProjectEntries = 64;
inline constexpr int32_t kVltProjectDirOffset = 32;
inline constexpr int32_t kVltObjectBlockSize = 64;
inline constexpr int32_t kVltBkRecordSize = 352;
// Whole project, and a project read inside another one (no background projects).
inline constexpr uint32_t kVltMaskAll = 0xFFFFFFFFu;
inline constexpr uint32_t kVltMaskNested = 0xFF7FFFFFu;
// Nesting limits of reads and writes.
inline constexpr int32_t kVltAreaMapMaxDepth = 5;
inline constexpr int32_t kVltBkRecordMaxDepth = 3;

// Section mask bits.
enum VltProjectMaskBit : uint32_t {
  kVltBitLayers = 1u << 0,
  kVltBitDbs = 1u << 1,
  kVltBitRenderParams = 1u << 2,
  kVltBitDispModes = 1u << 3,
  kVltBitPalette = 1u << 4,
  kVltBitSysEnv = 1u << 5,
  kVltBitAreaMap = 1u << 19,
  kVltBitBkProjects = 1u << 23,
  kVltBitSavedBy = 1u << 24,
};

// Entry numbers of the project directory that the project's own code reads and writes.
enum VltProjectEntry : int {
  kVltEntryTitle = 0,
  kVltEntryLayers = 1,
  kVltEntryLayerFolders = 2,
  kVltEntryRenderParams = 3,
  kVltEntryRenderParamFolders = 4,
  kVltEntryDispModes = 5,
  kVltEntryPalette = 6,
  kVltEntrySysEnv = 7,
  kVltEntryDbs = 8,
  kVltEntryDbFolders = 9,
  kVltEntryMemo = 14,
  kVltEntryPaletteWindows = 19,
  kVltEntryPathAliases = 20,
  kVltEntryScript = 24,
  kVltEntryAreaMap = 25,
  kVltEntryAttached = 26,
  kVltEntryNamedBlobs = 27,
  kVltEntryBkProjects = 29,
  kVltEntryBkFolders = 30,
  kVltEntryNetParams = 31,
  kVltEntryKeyList = 33,
  kVltEntryNamedTexts = 34,
  kVltEntryXmlTree = 35,
  kVltEntryBookmarks = 36,
  kVltEntrySavedBy = 37,
  kVltEntryShadowDbs = 40,
  kVltEntryLevels = 42,
};

// The project header as it stands in the file.
struct VltProjectHeader {
  int32_t size = kVltProjectHeaderSize;
  int32_t version = kVltProjectHeaderVersion;
  int32_t lockMode = 0;
  int32_t netFlag = 0;
  uint8_t linkedLayerOption = 0;
  uint8_t linkedDbOption = 0;
  uint8_t relativePaths = 0;
  std::array<_FILEPTR, kVltProjectEntries> dir{};

  std::vector<uint8_t> Serialize() const;
  // False when fewer than 1568 bytes are given or the size field is not 1568.
  bool Parse(const uint8_t* bytes, size_t length);
};

// How a kept section is laid out, which tells how to keep it.
enum class VltKeptForm : int32_t {
  kBytes = 0,  // one run of bytes without project offsets (blocks, bodies, folder trees)
  kBody = 1,   // one object body (created by class when registered)
  kItems = 2,  // an item table of `_FILEPTR` records, one item per record
};

// One section the project keeps for the writer: the form, the mask bit, the class of its
// objects (empty: always kept as bytes) and, when the project has a place for them, the
// project's slot (one object) or list (item sections) that holds them.
struct VltKeptSectionInfo {
  int entry;
  uint32_t bit;  // 0: written whatever the mask
  VltKeptForm form;
  const char16_t* className;
  const char16_t* label;
  std::unique_ptr<VltBase>* (*slot)(VltMgr&) = nullptr;
  std::vector<std::unique_ptr<VltBase>>* (*list)(VltMgr&) = nullptr;
  int32_t defaultKind = 1;
};

// The sections of later subsystems, in the order in which they stand in the file.
const std::vector<VltKeptSectionInfo>& VltKeptSections();
const VltKeptSectionInfo* VltFindKeptSection(int entry);

// One kept section: its directory count and either its bytes, its single object, or its
// items with their record kinds.
struct VltKeptSection {
  int32_t count = 0;
  std::vector<uint8_t> bytes;
  std::vector<int32_t> kinds;                     // record kinds of an item section
  std::vector<std::unique_ptr<VltBase>> objects;  // null for an empty place
};

// What a project keeps of its file beyond the modelled objects; attached to the project
// as a named object and deleted with it.
class VltProjectFileParts : public KwObject {
 public:
  std::map<int, VltKeptSection> sections;
  // The info block's carried values (four bytes, then an int32).
  std::array<uint8_t, 8> carried{};
  // Carried layer values by layer id (offset 24 of the layer block).
  std::map<uint32_t, int32_t> layerValues;
};

// The project's parts, made on first use.
VltProjectFileParts& VltFileParts(VltMgr& project);
VltProjectFileParts* VltFindFileParts(const VltMgr& project);

// The process-wide nesting counters (main thread only).
struct VltProjectDepths {
  int32_t areaMapWrite = 0;
  int32_t areaMapRead = 0;
  int32_t bkSection = 0;
  int32_t bkRecord = 0;
};
VltProjectDepths& VltProjectDepth();

// Raises a counter for the life of the scope, on every path.
class VltDepthScope {
 public:
  explicit VltDepthScope(int32_t& counter) : m_counter(counter) { ++m_counter; }
  ~VltDepthScope() { --m_counter; }
  VltDepthScope(const VltDepthScope&) = delete;
  VltDepthScope& operator=(const VltDepthScope&) = delete;

 private:
  int32_t& m_counter;
};

// Reads an item table of `count` records at the file's position, bounded by the section
// size and the bytes left; false (nothing read) when it does not fit.
bool VltReadItemTable(CFile& file, int32_t count, int64_t sectionSize, std::vector<_FILEPTR>& out);
void VltWriteItemTable(CFile& file, const std::vector<_FILEPTR>& items);

// An item table reserved in zeros before the objects and written again after them.
class VltItemTableWriter {
 public:
  VltItemTableWriter(CFile& file, int64_t start, size_t count);
  void BeginItem(size_t i, int32_t kind);
  void EndItem(size_t i);
  void Empty(size_t i) { m_items[i] = _FILEPTR{}; }
  void Finish();

 private:
  CFile& m_file;
  int64_t m_start;
  uint64_t m_at = 0;
  std::vector<_FILEPTR> m_items;
};

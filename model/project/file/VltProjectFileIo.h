#pragma once
#include <functional>
// The pieces of the project reader and writer that need the project's private state.
// Only the project file code includes this header.
#include <deque>
#include <vector>

#include "model/project/VltMgr.h"
#include "model/project/file/VltProjectFile.h"

class KwProgress;

// The child progress of one read or write: made from the caller's progress when its pane
// allows, and released on every exit.
class VltChildProgress {
 public:
  explicit VltChildProgress(KwProgress* parent);
  ~VltChildProgress();
  VltChildProgress(const VltChildProgress&) = delete;
  VltChildProgress& operator=(const VltChildProgress&) = delete;
  KwProgress* get() const { return m_child; }

 private:
  KwProgress* m_child = nullptr;
};

class VltProjectFileIo {
 public:
  // Writer.
  static int32_t WriteLayers(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error, KwProgress* parent,
                             KwProgress* child);
  static int32_t WriteDbs(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error, KwProgress* parent,
                          KwProgress* child);
  static int32_t WriteRenderParams(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error);
  static int32_t WriteDispModes(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry, int32_t* error);
  static void WriteAreaMap(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry);
  static void WritePaletteWindows(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry);
  static void WriteBkProjects(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry);
  static void WriteShadowDbs(VltMgr& p, CFile& f, int64_t start, _FILEPTR& entry);
  static void WriteItemSection(VltMgr& p, CFile& f, int64_t start, int entry, _FILEPTR& e);
  // False when the set's body could not be written whole (the progress object cancelled
  // it): the project must not be saved without its elements.
  static bool WriteShapeSection(VltMgr& p, CFile& f, int64_t start, int entry, _FILEPTR& e, int32_t* error,
                                KwProgress* progress);
  static void WriteKept(VltMgr& p, CFile& f, int64_t start, int entryNumber, _FILEPTR& entry);

  // Reader.
  static int32_t ReadLayers(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, int32_t* error,
                            KwProgress* parent, KwProgress* child);
  static int32_t ReadDbs(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, int32_t* error,
                         KwProgress* parent, KwProgress* child);
  static void ReadRenderParams(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h);
  static void ReadDispModes(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h);
  static void ReadPalette(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e);
  static void ReadAreaMap(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e, KwProgress* child);
  static void ReadBkProjects(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h);
  static void ReadPaletteWindows(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e);
  static void ReadShadowDbs(VltMgr& p, CFile& f, int64_t start, const _FILEPTR& e);
  static void ReadItemSections(VltMgr& p, CFile& f, int64_t start, const VltProjectHeader& h, uint32_t mask);
  static void ReadShapeSection(VltMgr& p, CFile& f, int64_t start, int entry, const _FILEPTR& e);
  static void ReadKept(VltMgr& p, CFile& f, int64_t start, int entryNumber, const _FILEPTR& e);

  // Shared.
  // The item table of section `entry`; a count the section cannot hold is refused and
  // reported (a file state of kind 1000 + entry with 1003, and the last error), and the
  // section reads as empty.
  static bool ReadItemTable(VltMgr& p, CFile& f, int entry, int32_t count, int64_t size, std::vector<_FILEPTR>& items);
  static KwString UnaliasPath(VltMgr& p, const KwString& path);
  static KwString MakeRelative(VltMgr& p, const KwString& path);
  // The read-file list (stored path, working path, pair after pair) into the project.
  static void ReadPathAliases(VltMgr& p, CFile& file, int64_t start, const _FILEPTR& entry);
  static KwString Resolve(VltMgr& p, const KwString& stored);
  // The stored and resolved paths of a linked layer or table in the project's generation:
  // the first existing generation file from the project's own upwards, looked for beside
  // the resolved path (never against the working folder), or the path itself.
  static void GenerationPaths(const VltMgr& p, KwString& stored, KwString& resolved,
                              const std::function<KwString(const KwString&)>& resolve);
  static bool RelativePaths(const VltMgr& p) { return p.m_relativePaths != 0; }
  // Entry position helpers (offsets from the project start).
  static void Begin(CFile& f, int64_t start, _FILEPTR& entry) { entry.offset = int64_t(f.GetPosition()) - start; }
  static void End(CFile& f, int64_t start, _FILEPTR& entry) {
    entry.size = int64_t(f.GetPosition()) - start - entry.offset;
  }
  // Seeks to start + offset; false when that is outside the file.
  static bool SeekTo(CFile& f, int64_t start, int64_t offset);
};

// Writes a bare path string (int32 count and units).
void VltWritePath(CFile& file, const KwString& path);

#pragma once
// A rendering-parameter set: one named set of drawing rules. Five style tables (line,
// fill, point-symbol, arrow and text-box styles), each record valid for a closed range of
// attribute codes and a range of scale denominators, and the legend of the set (the
// palette window: its list of styles, its column widths and its settings block).
//
// The painter asks a set for the style of every item it draws (by code and scale); the
// project and its layers own the sets and store them in their binary and XML forms.
// Records handed to the add operations stay the caller's (the set stores deep copies);
// records the lookups hand out point into a table and are valid until it next changes.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/style/PaletteWindowBlock.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"

class KwProgress;

// 32-bit id of a style: bits 0-23 the table index, one of bits 24-28 the table.
struct PaletteId {
  static constexpr uint32_t kPen = 0x1000000, kBrush = 0x2000000, kPntPat = 0x4000000, kArcArrow = 0x8000000,
                            kTextBox = 0x10000000;
  static constexpr uint32_t kIndexMask = 0xFFFFFF;

  static uint32_t Index(uint32_t id) { return id & kIndexMask; }
  static int IsPen(uint32_t id) { return (id & kPen) ? 1 : 0; }
  static int IsBrush(uint32_t id) { return (id & kBrush) ? 1 : 0; }
  static int IsPntPat(uint32_t id) { return (id & kPntPat) ? 1 : 0; }
  static int IsArcArrow(uint32_t id) { return (id & kArcArrow) ? 1 : 0; }
  static int IsTextBox(uint32_t id) { return (id & kTextBox) ? 1 : 0; }
  static uint32_t MakePen(uint32_t i) { return i | kPen; }
  static uint32_t MakeBrush(uint32_t i) { return i | kBrush; }
  static uint32_t MakePntPat(uint32_t i) { return i | kPntPat; }
  static uint32_t MakeArcArrow(uint32_t i) { return i | kArcArrow; }
  static uint32_t MakeTextBox(uint32_t i) { return i | kTextBox; }
  // Ids of the oldest files keep their kind in bits 28-31.
  static uint32_t FromV4(uint32_t old) { return ((old & 0xF0000000u) >> 4) | (old & kIndexMask); }
};

// One element of a style table: the usage the palette window counts, then the record.
template <class Record>
struct StyleEntry {
  int32_t UsageCount = 0;
  double UsageValue = 0;
  Record Style;
};

// Bit 0 selects the fast form of the line-style lookups. The model's start-up sets it
// once, before any document is opened.
int32_t GetFastPenLookup();
void SetFastPenLookup(int32_t value);

class RenderParams;

// What a set needs of the project layer above it: whether a project is the system
// project, and that project's default set. The project manager installs it at start-up
// (RenderParamsSetProjectHook); without it no project is the system project and there is
// no system project's set.
class RenderParamsProjectHook {
 public:
  virtual ~RenderParamsProjectHook() = default;
  virtual bool IsSystemProject(uint32_t projectId) = 0;
  // The system project's default rendering parameters, or null when there is no system
  // project (the set stays the project's).
  virtual RenderParams* GetSystemDefaultRenderParams() = 0;
};
void RenderParamsSetProjectHook(RenderParamsProjectHook* hook);
RenderParamsProjectHook* RenderParamsGetProjectHook();

// A style named by a palette id: its kind bit and the record (null for none).
struct PaletteStyleRef {
  uint32_t kind = 0;
  const void* record = nullptr;
  const ArcPen* Pen() const { return kind == PaletteId::kPen ? static_cast<const ArcPen*>(record) : nullptr; }
  const PolBrush* Brush() const { return kind == PaletteId::kBrush ? static_cast<const PolBrush*>(record) : nullptr; }
  // PntPat, ArcArrowStyle and TextBox share the layout.
  const PntPat* Point() const {
    return (kind & (PaletteId::kPntPat | PaletteId::kArcArrow | PaletteId::kTextBox))
               ? static_cast<const PntPat*>(record)
               : nullptr;
  }
};

class RenderParams : public VltBase, public CoordInfo {
 public:
  using PenEntry = StyleEntry<ArcPen>;
  using BrushEntry = StyleEntry<PolBrush>;
  using PointEntry = StyleEntry<PntPat>;
  using PenTable = std::vector<PenEntry>;
  using BrushTable = std::vector<BrushEntry>;
  using PointTable = std::vector<PointEntry>;

  // Mask bits of the binary reader and writer.
  enum : int32_t {
    kMaskArcPens = 0x1,
    kMaskPolBrushes = 0x2,
    kMaskPntPats = 0x4,
    kMaskArcArrows = 0x8,
    kMaskTexBoxes = 0x10,
    kMaskCoord = 0x100,
    kMaskPalette = 0x200,
    kMaskSystemPalette = 7,
  };
  // Error codes of the binary readers and writer.
  enum : int32_t { kErrKind = 1002, kErrHeaderShort = 9001, kErrHeaderBad = 9002, kErrWrite = 103 };
  // Limits of the palette-window lists a body may hold.
  static constexpr int32_t kMaxPaletteIds = 10000;
  static constexpr int32_t kMaxColumnWidths = 1000;

  RenderParams();
  ~RenderParams() override;

  static const KwRuntimeClass& ClassRenderParams();
  static std::unique_ptr<KwObject> CreateObject();
  // A new empty set, or null when memory runs out.
  static RenderParams* Create();
  static RenderParams* FromId(uint32_t id);

  // ---- overrides of the base object ----
  const KwRuntimeClass& GetRuntimeClass() const override;
  void SetId(uint32_t id) override;
  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool SaveFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // ---- counts and entries ----
  int GetArcPenCount() const { return static_cast<int>(ArcPens.size()); }
  int GetPolBrushCount() const { return static_cast<int>(PolBrushes.size()); }
  int GetPntPatCount() const { return static_cast<int>(PntPats.size()); }
  int GetArcArrowCount() const { return static_cast<int>(ArcArrows.size()); }
  int GetTextBoxCount() const { return static_cast<int>(TexBoxes.size()); }
  int GetPaletteIdCount() const { return static_cast<int>(PaletteIds.size()); }
  int GetStyleCount() const;
  PenEntry* GetArcPenEntry(int index);
  BrushEntry* GetPolBrushEntry(int index);
  PointEntry* GetPntPatEntry(int index);

  // ---- lookups: by index (byCode 0) or by code; scale null means any scale ----
  ArcPen* GetArcPen(int n, int byCode, const double* scale);
  PolBrush* GetPolBrush(int n, int byCode, const double* scale);
  PntPat* GetPntPat(int n, int byCode, const double* scale);
  ArcArrowStyle* GetArcArrow(int n, int byCode, const double* scale);
  TextBox* GetTextBox(int n, int byCode, const double* scale);
  template <class Record>
  static Record* GetStyleFromTable(std::vector<StyleEntry<Record>>& table, int n, int byCode, const double* scale);

  // ---- collectors: at most max records matching the code (and scale) into out ----
  int FindArcPens(int32_t code, ArcPen** out, int max, const double* scale);
  int FindPolBrushes(int32_t code, PolBrush** out, int max, const double* scale);
  int FindPntPats(int32_t code, PntPat** out, int max, const double* scale);
  int FindArcArrows(int32_t code, ArcArrowStyle** out, int max, const double* scale);
  template <class Record>
  static int FindStylesInTable(std::vector<StyleEntry<Record>>& table, int32_t code, Record** out, int max,
                               const double* scale);
  // Index of the last PntPat whose code range holds the code (no scale test), -1 for none.
  int GetPntPatIndex(int32_t code) const;
  template <class Record>
  static int FindStyleIndexInTable(const std::vector<StyleEntry<Record>>& table, int32_t code);

  // The code search over pens sorted by Range0 (used above 10 pens); -1 when not found.
  static int SearchPenCode(const PenTable& pens, int n, int32_t code);
  // The indices of the unbroken run of pens holding the code around the search's hit.
  static int CollectPenRun(const PenTable& pens, int n, int32_t code, std::vector<int>& out);

  // ---- adding, removing, sorting ----
  void AddArcPens(const ArcPen* records, int count, int sort);
  void AddPolBrushes(const PolBrush* records, int count, int sort);
  void AddPntPats(const PntPat* records, int count, int sort);
  void AddArcArrows(const ArcArrowStyle* records, int count, int sort);
  void AddTextBoxes(const TextBox* records, int count, int sort);
  void AddStylesToTable(PointTable& table, const PntPat* records, int count, int sort);
  // The sort AddStylesToTable does when asked (by range, then stack order; stable).
  static void SortPointTable(PointTable& table);
  int RemoveArcPen(int index);
  int RemovePolBrush(int index);
  void RemoveAllArcPens();
  void RemoveAllPolBrushes();
  void SortArcPens(int ascending);
  void SortPolBrushes(int ascending);
  void SortPntPats(int ascending);
  void SortArcArrows(int ascending);
  void SortTextBoxes(int ascending);
  // Drops every record's images in all five tables.
  void FreeAllStyles();

  // ---- palette list and palette window ----
  uint32_t GetPaletteId(int n) const;
  uint32_t GetPaletteKind(int n) const;
  PaletteStyleRef GetPaletteStyle(int n);
  int RebuildPaletteIds(int flags);
  // Whether every id names an existing style and the list names every style once.
  bool PaletteIdsFitTables() const;
  bool GetPaletteWindow(PaletteWindowBlock& out) const;
  void SetPaletteWindow(const PaletteWindowBlock& block) { Palette = block; }
  bool GetColumnWidths(std::vector<int32_t>& out) const;
  void SetColumnWidths(const std::vector<int32_t>& widths) { ColumnWidths = widths; }
  void CountPenUse(int32_t code, const double* scale, int32_t count, double value);
  void CountBrushUse(int32_t code, const double* scale, int32_t count, double value);
  void CountPntPatUse(int32_t code, const double* scale, int32_t count, double value);
  // flags bit 0: only styles in use, keep the stored widths; bit 1: with bit 0, no usage test.
  int LayoutPaletteWindow(std::vector<int>& entries, int& subColumns, int& rows, std::vector<int>& rowHeights,
                          int flags);
  bool GetPaletteCell(int column, int row, const std::vector<int>& entries, int subColumns, int rows, int& entry,
                      int& role) const;

  // ---- binary forms ----
  int ReadBinary(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  int WriteBinary(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  int ReadBinaryV6(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  int ReadLegacyBinary(CFile& file, int32_t* error, KwProgress* progress);
  int ReadBinaryV5(CFile& file, int readName, int sortTables);
  int ReadBinaryV4(CFile& file, int readName, int sortTables);

  // ---- copying and the system palette ----
  static RenderParams* Dup(const RenderParams* source);
  static RenderParams* LoadSystemPalette();
  void MergeSystemPalette(int flags);

  // ---- the stored state ----
  PenTable ArcPens;
  BrushTable PolBrushes;
  PointTable PntPats;
  PointTable ArcArrows;
  PointTable TexBoxes;
  int32_t AuxValue1 = 0;   // kept for the palette window; stored, not used here
  int32_t AuxValue2 = -1;  // the same
  std::vector<uint32_t> PaletteIds;
  std::vector<int32_t> ColumnWidths;
  PaletteWindowBlock Palette;

 private:
  // The body without the state change a save makes (the modified flag stays).
  int WriteBinaryData(CFile& file, int32_t* error, int32_t mask) const;
  template <class Record, class Sorter>
  void SortWithIds(std::vector<StyleEntry<Record>>& table, uint32_t kind, int ascending, Sorter keyLess);
  // The palette-window section and extra block, shared by every reader form.
  void ReadPaletteSection(CFile& file, int64_t offset, int blockSize, bool oldIds, bool strictIds);
  void ReadExtraBlock(CFile& file, int64_t offset);
};

#pragma once
// One field of an attribute table: the column's definition (name, type, display
// attributes, link, calculation, rank, enumeration, chart and note definitions) and the
// column's cells. The definition is stored as the field-definition record inside table
// bodies, undo data and memory copies; the text forms of the cells are made here too.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/base/VltTextHeap.h"
#include "model/db/VltFieldType.h"
#include "model/db/VltNoteDef.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

// The database link of a field.
struct DataBaseLink {
  int32_t Status = 0;  // 0 no link, 1 defined but not resolved, 2 resolved
  int32_t Mode = 0;    // bit 0: values read through the link (no cells); bit 1: several values
  KwString RefField;   // field of this table holding the key
  KwString DbName;     // the linked table
  KwString KeyField;   // key field of the linked table
  KwString MapField;   // field of the linked table whose value is shown
  // Run-time slots filled by the table's link resolution.
  int32_t RefIndex = -1;
  int32_t KeyIndex = -1;
  int32_t MapIndex = -1;
  int32_t LinkedDbId = 0;
  // The per-record index array (one int32 per allocated row), and whether an old field
  // record announced that one is stored after the body.
  std::vector<int32_t> IndexArray;
  bool IndexArrayAnnounced = false;

  bool IsStatus2() const { return Status == 2; }
  bool HasModeBit1() const { return (Mode & 0x2) != 0; }
};

// A further key condition of the link.
struct VltLinkKeyPair {
  int32_t InUse = 0;
  KwString ThisField;    // field of this table
  KwString LinkedField;  // field of the linked table
  int32_t ThisIndex = 0;
  int32_t LinkedIndex = 0;
};

// The calculation block: the expression and the compiled items the calculator keeps.
struct FieldCalc {
  KwString Expr;
  std::vector<uint8_t> Items;
  int32_t ItemCount = 0;
};

struct RankDef {
  int32_t Rank = 0;
  uint32_t Flags = 0;  // bit 0: ranked values are marked empty; bit 1: ranks empty sources
  double Range0 = 0;
  double Range1 = 0;
};

struct FieldRank {
  KwString Ref;           // the reference field
  int32_t RefIndex = -1;  // resolved by the table, -1 when missing
  std::vector<RankDef> Entries;
};

struct VltEnumEntry {
  int32_t Value = 0;
  KwString Text;
};

// The values a field is made from by the older table layouts.
struct VltFieldTransferRecord {
  KwString Name, Head, Tail;
  int32_t Type = 0, Align = 0, Flags = 0, ModeEx = 0, CharSize = 0, FieldSize = 0, Disp1 = 0, Disp2 = 0;
  uint8_t DispKeyF = 0, DispKeyB = 0, RenderKey = 0, AttachKey = 0, Lock = 0, Qdisp = 0;
  std::array<uint8_t, 8> Hide{};
  int32_t LinkStatus = 0, LinkMode = 0;
  KwString RefField, DbName, KeyField, MapField;
  KwString CalcExpr;
};

// The same with the texts given by reference (a null reference leaves the attribute
// empty; a null expression leaves the calculation unset).
struct VltFieldDescriptor {
  const char16_t* Name = nullptr;
  const char16_t* Head = nullptr;
  const char16_t* Tail = nullptr;
  int32_t Type = 0, Align = 0, Flags = 0, ModeEx = 0, CharSize = 0, FieldSize = 0, Disp1 = 0, Disp2 = 0;
  uint8_t DispKeyF = 0, DispKeyB = 0, RenderKey = 0, AttachKey = 0, Lock = 0, Qdisp = 0;
  std::array<uint8_t, 8> Hide{};
  int32_t LinkStatus = 0, LinkMode = 0;
  const char16_t* RefField = nullptr;
  const char16_t* DbName = nullptr;
  const char16_t* KeyField = nullptr;
  const char16_t* MapField = nullptr;
  const char16_t* CalcExpr = nullptr;
};

class VltDbField {
 public:
  // Flag bits.
  static constexpr int32_t kRelation = 0x1;
  static constexpr int32_t kExponent = 0x2;
  static constexpr int32_t kIGC = 0x4;
  static constexpr int32_t kHEX = 0x8;
  static constexpr int32_t kCurrency = 0x10;
  // Sizes of the field-definition record.
  static constexpr int32_t kHeaderSize = 3076;
  static constexpr int kBlockCount = 9;
  static constexpr int32_t kBoolBlockSize = 128;
  static constexpr int32_t kLinkKeyEntrySize = 1040;
  static constexpr int kLinkKeyCount = 4;
  // Scratch rows (records -1 .. -16) live in a second array of this many cells.
  static constexpr int32_t kScratchCells = 20;
  // The word an old field record leaves in the index array slot.
  static constexpr uint32_t kIndexArrayMarker = 0x024B19BD;

  explicit VltDbField(int32_t type = kVltTypeString) { InitType(type); }
  static std::unique_ptr<VltDbField> VltDbFieldOfType(int32_t type) { return std::make_unique<VltDbField>(type); }
  // A copy of the definition through the field-definition record (no cells, no heaps,
  // no run-time attributes).
  VltDbField(const VltDbField& other);
  VltDbField& operator=(const VltDbField&) = delete;
  ~VltDbField() { FreeData(); }

  // Every attribute to its default for the type; owned blocks are not released.
  void InitType(int32_t type);
  // Releases cells, flags, heaps, index array and the attached blocks; empties FreeText
  // and OptionText.
  void FreeData();
  // A new field like the copy constructor, that also takes the run-time index and order key.
  std::unique_ptr<VltDbField> Clone() const;
  // Becomes a copy of the other's definition with its run-time words, empty heaps of the
  // kinds the other owns, and no cells.
  void Assign(const VltDbField& other);

  // ---- the field-definition record ----
  int Write(CFile& file) const;
  // The caller has reset the field. 0 for a short or foreign header, a calculation head of
  // the wrong size, or a block whose counts or sizes do not fit the bytes there.
  int Read(CFile& file);
  std::vector<uint8_t> ToBytes() const;
  int FromBytes(const uint8_t* data, size_t length);
  void FromTransferRecord(const VltFieldTransferRecord& record);
  void FromDescriptor(const VltFieldDescriptor& descriptor);
  // The field records of the older table layouts at the file's position (3,124 bytes with
  // UTF-16 texts; 1,764 bytes with multibyte texts), with the blocks they announce. 1, or
  // 0 when the record is short or its size word (or the expression head's) is foreign.
  int ReadRecordV6(CFile& file);
  int ReadRecordOld(CFile& file);
  // Bytes of one cell of this field in the older column stores; 0 for a field without
  // stored cells (calculated, or read through its link).
  int32_t GetCellSizeV6() const;
  int32_t GetCellSizeOld() const;

  // ---- type and kind ----
  static KwStringView GetTypeName(int32_t type) { return VltFieldTypeName(type); }
  int32_t GetStorageClass() const { return VltFieldTypeStorage(Type); }
  int32_t GetValueKind() const;
  int32_t GetValueType() const;
  // What the cells hold, for drops onto the field: the value type (99 read through a link,
  // no cells; 98 calculated; 97 ranked; 0 or 1 for other link kinds; else the type code).
  int32_t GetEffectiveType() const { return GetValueType(); }
  int32_t GetDbLinkStored() const { return (DbLink.Mode & 1) ? 0 : DbLink.Status; }
  int32_t GetDbLinkVirtual() const { return (DbLink.Mode & 1) ? DbLink.Status : 0; }
  bool IsCalcReady() const { return (CalcKind == 1 || CalcKind == 3) && Calc && Calc->ItemCount > 0; }
  bool IsRankReady() const { return CalcKind == 2 && Rank && !Rank->Entries.empty(); }
  static KwString GetBoolText(const VltDbField* field, uint8_t value);
  bool AllowsLevel(int32_t level) const { return (level & 0xFF) >= AccessLevels[0]; }
  bool AllowsLevel2(int32_t level) const { return (level & 0xFF) >= AccessLevels[2]; }

  // ---- cells (records 0.. for rows, -1 .. -16 for scratch rows) ----
  static int32_t GetCellSize(const VltDbField* field);
  int32_t GetCellSize() const { return GetCellSize(this); }
  // Sizes the cell arrays for `rows` allocated rows (keeping what is there), the
  // null-flag arrays when StoreFlags bit 0 is set, and the heap the value kind needs.
  // 0 when the memory cannot be had (nothing changed).
  int AllocCells(int32_t rows);
  int32_t GetAllocatedRows() const { return m_rows; }
  uint8_t* GetCellSlot(int32_t record);
  const uint8_t* GetCellSlot(int32_t record) const;
  // The value: a text heap's text (NUL-terminated), a cell heap's bytes, or the cell.
  const void* GetCell(int32_t record, uint32_t* length = nullptr) const;
  uint32_t GetCellDataSize(int32_t record) const;
  int SetCellText(int32_t record, const char16_t* text);
  int SetCellData(int32_t record, const void* bytes, uint32_t length);
  uint8_t GetRecordFlag(int32_t record) const;
  void SetRecordFlag(int32_t record, uint8_t flag);
  VltTextHeap* GetTextHeap() const { return m_textHeap.get(); }
  VltTextHeap* GetCellHeap() const { return m_cellHeap.get(); }
  // Takes over the other field's cells, null flags, heaps and link row cache (the other is
  // left without them), for a definition that replaces the other without converting.
  void TakeCells(VltDbField& other);

  // ---- attached definitions ----
  void SetCalcExpr(const char16_t* text);
  KwString GetCalcExpr() const { return Calc ? Calc->Expr : KwString(); }
  void SetRankDef(const FieldRank& rank);
  // The chart definition is held as the block it writes of itself (empty: none).
  const std::vector<uint8_t>& GetChartBlock() const { return ChartBlock; }
  void SetChartBlock(std::vector<uint8_t> block) { ChartBlock = std::move(block); }
  VltNoteDef* GetNoteDef() const { return Note.get(); }
  void SetNoteDef(const VltNoteDef* def);
  // The enumeration text of a value, null when there is none.
  const KwString* FindEnumText(int32_t value) const;

  bool IsSame(const VltDbField& other, bool withCells) const;

  // ---- text forms of a value ----
  // The canonical text of a value (as GetCell or a value reference gives it) for this
  // field's type code, cut to bufferSize - 1 characters. `length`, when not 0, is the
  // number of bytes the value has: one narrower than the type's value gives no text.
  void FormatValue(const void* cell, KwString& out, int bufferSize = 8192, uint32_t length = 0) const;
  // The display text: `value` gives the type code (and note definition), `display` every
  // display attribute. `length` as above; for BLOB and table cells the bytes of the value.
  static void FormatValueEx(const VltDbField& display, const VltDbField& value, const void* cell, KwString& out,
                            int bufferSize = 8192, uint32_t length = 0);

  // ---- attributes ----
  KwString Name;
  KwString Head;
  KwString Tail;
  int32_t Type = 0;
  int32_t Align = 0;
  int32_t Flags = 0;
  int32_t ModeEx = 0;
  int32_t CharSize = 16;
  int32_t ExtraInt1 = 0;
  int32_t FieldSize = 64;
  int32_t Disp1 = 8;
  int32_t Disp2 = 1;
  uint8_t DateTimeType = 0x12;
  uint8_t DateTimeTypeEx = 0;
  uint8_t DispKeyF = 0, DispKeyB = 0;
  uint8_t RenderKey = 0, RenderSubKey = 0;
  uint8_t AttachKey = 0, SearchKey = 0;
  uint8_t HeadHide = 1, TailHide = 1;
  uint8_t Lock = 0, Qdisp = 0;
  std::array<uint8_t, 8> Hide{};  // HideWin, HideInq, HideMenu, HideSrch, four more
  DataBaseLink DbLink;
  std::array<VltLinkKeyPair, kLinkKeyCount> LinkKeys{};
  int32_t CalcKind = 0;
  int32_t CalcTrigger = 0;
  std::unique_ptr<FieldCalc> Calc;
  std::unique_ptr<FieldRank> Rank;
  std::vector<VltEnumEntry> Enum;
  std::vector<uint8_t> ChartBlock;
  std::unique_ptr<VltNoteDef> Note;
  uint8_t ZeroNul = 0;
  uint8_t AutoNumber = 0;
  uint8_t ShowEmpty = 0;
  uint8_t Html = 0;
  uint8_t CmykMode = 0;
  uint8_t ShowLinkKey = 0;
  uint8_t ImeMode = 0;
  uint8_t Private = 0;
  uint8_t BlankMode = 0;
  uint8_t ExtraByte = 0;
  int32_t BlankChar = 0;
  uint8_t BackColorSet = 0;
  uint32_t BackColor = 0xFFFFFF;
  uint8_t MarkWhite = 0;
  std::array<uint8_t, 4> AccessLevels{};
  int32_t ExtraInt2 = 0;
  uint8_t StoreFlags = 0;
  KwString TrueText = u"On";
  KwString FalseText = u"Off";
  KwString FreeText;
  KwString OptionText;

  // Run-time words, never stored: the index before a reorder of the fields, its order key,
  // and two words of the attribute grid (bit 0 of the first: selected there).
  int32_t OldIndex = 0;
  int32_t OrderKey = 0;
  std::array<int32_t, 2> GridWords{};

 private:
  void CopyRuntimeWords(const VltDbField& other);
  int32_t CellIndex(int32_t record) const;  // slot in the record or scratch array, -1 none
  uint8_t* CellAt(int32_t record) const;
  uint8_t* FlagAt(int32_t record) const;

  int32_t m_rows = -1;  // allocated rows; -1 while no cells are allocated
  mutable std::vector<uint8_t> m_cells;
  mutable std::vector<uint8_t> m_scratch;
  mutable std::vector<uint8_t> m_flags;
  mutable std::vector<uint8_t> m_scratchFlags;
  std::unique_ptr<VltTextHeap> m_textHeap;
  std::unique_ptr<VltTextHeap> m_cellHeap;
};

#pragma once
// The attribute table of the model: typed columns (VltDbField) and numbered records,
// stored column by column. A vector layer owns one table per item kind (record number =
// item id); a project also keeps free-standing tables. This header declares the table,
// its value references and the interfaces through which it reaches the layer that owns
// it, the project around it and the field calculator and external links that higher
// libraries supply.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/VltBase.h"
#include "model/db/VltDbField.h"
#include "model/db/VltNoteDef.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwMemFile;
class KwProgress;
class VltDb;

// ---- what the table needs of its surroundings ---------------------------------------------

// The layer that owns a table (one per item kind). The layer implements it and hands
// itself over with VltDb::SetLayerLink.
class VltDbOwnerLayer {
 public:
  virtual ~VltDbOwnerLayer() = default;
  // The layer as a model object: id, name, owner project, access checks, modified state.
  virtual VltBase& GetLayerBase() = 0;
  virtual bool IsItemAlive(int32_t kind, int32_t id) const = 0;
  virtual bool HasItems(int32_t kind) const = 0;
  // Appends the ids of the live items of the kind, ascending.
  virtual void ListLiveIdsVec(int32_t kind, std::vector<int32_t>& out) const = 0;
  // The highest item id of the kind.
  virtual int32_t GetItemCount(int32_t kind) const = 0;
  // True while the layer is registered in its family's registry.
  virtual bool IsRegistered() const = 0;
  // The table of an item kind (1 arc, 2 node, 3 polygon, 4 point, 5 mesh cell), or null.
  virtual VltDb* GetItemDb(int32_t kind) const = 0;
  // Moves the items of a kind first..last into the order given (order[i] is the old id
  // that becomes first + i) together with their records; 0 when refused.
  virtual int ReorderItemRange(int32_t, int32_t, int32_t, const int32_t*) { return 0; }
  // True while the layer's data is linked to outside data (then its tables keep their order).
  virtual bool IsLinkedLayer() { return false; }
  // Drops the undo and redo steps of the project that owns the layer.
  virtual void ClearProjectUndo() {}
  // The live members of the first union of the kind that holds the item (pilot first),
  // appended to `out`; their number, 0 when no union holds it.
  virtual int32_t ListUnionRecords(int32_t, int32_t, std::vector<int32_t>&) const { return 0; }
  // Time stamps the item (and an arc's curve) as changed now; the layer's link words decide
  // whether the "@TimeStamp@" column is written too.
  virtual void StampItem(int32_t kind, int32_t id) { (void)kind, (void)id; }
  virtual bool IsFileLinkedOrWordC() { return false; }
};

// The projects in memory, as the tables need them. The project manager implements it and
// installs it in VltDbServices at start-up; without it a table has no project around it.
class VltDbProjectLink {
 public:
  virtual ~VltDbProjectLink() = default;
  // The project under the id as a model object (access checks, modified state), or null.
  virtual VltBase* GetProjectBase(uint32_t projectId) = 0;
  // The project's lookups of a table by the text a link names (its own rules), and by name.
  virtual VltDb* FindDb(uint32_t projectId, KwStringView name) = 0;
  virtual VltDb* FindDbByName(uint32_t projectId, KwStringView name) = 0;
  // The item path of a free table in the project's database folder tree, of a layer in its
  // layer folder tree; empty when the object is not in the tree.
  virtual KwString GetDbItemPath(uint32_t projectId, const VltDb& db) = 0;
  virtual KwString GetLayerItemPath(uint32_t projectId, const VltDbOwnerLayer& layer) = 0;
  // Appends every layer of every project in memory (and, with withWideArea, the loaded
  // layers of the projects' wide-area vector sets); 0 when the progress object cancels.
  virtual int ListLayers(std::vector<VltDbOwnerLayer*>& out, bool withWideArea, KwProgress* progress) = 0;
};

// The field calculator and the external links. The calculation and link library
// implements it and installs it in VltDbServices; the defaults here stand in until then:
// expressions give 0, rank values 0, links find no record and bulk links do nothing.
class VltDbCalculator {
 public:
  virtual ~VltDbCalculator() = default;
  // Evaluates the field's expression for a row: 2 when the result is a text (in `text`),
  // else the number.
  virtual int EvalCalc(VltDb& db, int32_t field, int32_t row, double& number, KwString& text);
  // Compiles an expression into reverse-polish items (whole records of the calculator's
  // own layout, `count` of them in `items`); with calcMode on the calculation mode is on.
  // True when compiled.
  virtual bool CompileCalcExpr(VltDb& db, const KwString& text, bool calcMode, std::vector<uint8_t>& items,
                               int32_t& count);
  // The first record of the linked table whose key matches the row's key, 0 when none;
  // with `end`, also the end (exclusive) of the run of matching records.
  virtual int32_t FindLinkedRecord(VltDb& db, int32_t field, int32_t row, int32_t* end);
  // Record operations of a bulk-linked table.
  virtual int BulkAddRecords(VltDb& db, int32_t n, int32_t templateRow);
  virtual int BulkInsertRecords(VltDb& db, int32_t position, int32_t n, int32_t templateRow);
  virtual int BulkDeleteRecords(VltDb& db, int32_t start, int32_t n);
  virtual int BulkMoveRecords(VltDb& db, int32_t destination, int32_t source, int32_t n);
  // Rebuilds the view rows (and the selection) from the live bulk state entries.
  virtual void LiveRecordVec(VltDb& db, std::vector<int32_t>& viewRows, std::vector<int32_t>& selection);
};

// The record a link library reports a failed link with; code 3031: the external database
// refused the password.
struct DbErrorInfo {
  int32_t Code = 0;
  std::array<KwString, 4> Texts;
  int32_t Word1 = 0;
  int32_t Word2 = 0;
};

// The external links and importers of the calculation and link library. It implements
// them and installs itself in VltDbServices; until then every link fails and no foreign
// file imports. Nothing here is called while a table reads a file: a linked table is
// connected only when the user asks for it (VltDb::RestoreLinks).
class VltDbLinkConnector {
 public:
  virtual ~VltDbLinkConnector() = default;
  virtual int DaoConnect(VltDb& db, DbErrorInfo& info) = 0;
  virtual int AdoConnect(VltDb& db, int32_t force, KwProgress* progress, DbErrorInfo& info) = 0;
  virtual int LinkRefreshBulk(VltDb& db, KwString& message) = 0;
  virtual int LinkUpdateBulk(VltDb& db, KwString& message) = 0;
  // A sheet of a workbook as a new table, or null.
  virtual std::unique_ptr<VltDb> ReadWorkbookSheet(const KwString& path, const KwString& sheet,
                                                   const KwString& passwordItem) = 0;
  virtual int ImportCsv(VltDb& db, const KwString& path, int32_t* error, KwProgress* progress) = 0;
  virtual int ImportDbf(VltDb& db, const KwString& path, int32_t* error, KwProgress* progress) = 0;
};

// The tables' process-wide state in the current Runtime: the installed interfaces and the
// settings read once ("SystemEnvMgr": "DbLinkSearchEx", "DbCalcStrLen", "DbCalcRoundNum").
class VltDbServices {
 public:
  VltDbCalculator* calculator = nullptr;  // not owned; null: the defaults
  VltDbProjectLink* projects = nullptr;   // not owned
  VltDbLinkConnector* links = nullptr;    // not owned; null: no links, no imports
  // "NoTimeStampDb" and "NoTimeStampDbEx" ("VltSystem"), read by the first record touch.
  int32_t noTimeStampDb = -1;
  int32_t noTimeStampDbEx = -1;

  VltDbCalculator& Calculator();
  int32_t LinkSearchEx();  // read the first time a table is made
  void ReadLinkSearchEx();
  // Length of a calculated text in characters (with its terminator), and ring positions.
  int32_t CalcSlotLength();
  int32_t CalcRingSize();

 private:
  void ReadCalcSettings();
  std::mutex m_mutex;
  bool m_linkSearchRead = false;
  int32_t m_linkSearchEx = 1;
  bool m_calcRead = false;
  int32_t m_calcSlotLength = 1024;
  int32_t m_calcRingSize = 64;
};

// The services of the current Runtime (made on first use); null without a Runtime.
VltDbServices* VltDbServicesFind();

// \n, \r, \t and \\ in a search text become line feed, carriage return, tab and one
// backslash; other backslashes stay as they are. Returns the target's text.
const char16_t* KwUnescapeText(const char16_t* source, KwString& target);

// ---- value references ----------------------------------------------------------------------

// Which field's storage finally supplies a value, and the value's bytes. A value the table
// produces (calculated and rank columns) is held by the reference itself, so it stays
// valid as long as the reference or a copy of it lives; a value in a column is valid until
// the column changes or grows.
struct _DBFIELD_DATA {
  VltDb* SrcDb = nullptr;
  VltDbField* SrcField = nullptr;
  const void* ValuePtr = nullptr;
  uint8_t IsNull = 0;
  int32_t SrcRow = 0;
  int32_t SrcFieldIndex = -1;
  // Bytes of a BLOB or embedded-table value (0 for the fixed cells).
  uint32_t ValueLength = 0;
  std::shared_ptr<const std::vector<uint8_t>> Produced;
};

// The producer of calculated and rank values. Each value goes into a buffer of its own
// that the reference then holds (sized for the largest structured record whatever the
// text length setting is), so no later value can overwrite an earlier one. The lock and
// the position count are kept: evaluations of one table are serialised.
class DbCalcRing {
 public:
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  // Reads the settings (once per Runtime) and opens a fresh slot.
  void Prepare();
  void Advance();
  int32_t GetPos() const { return m_pos; }
  int32_t GetSlotLength() const { return m_slotLength; }

  // Setters of the current slot.
  void SetText(KwStringView text);
  void SetDouble(double value);
  void SetInt64(int64_t value);
  void SetInt(int32_t value);
  void SetDecimal(KwStringView text);
  // The record area of the current slot (at least kRecordBytes bytes, zeroed).
  uint8_t* WorkSlot();
  // Hands the current slot over to a reference.
  std::shared_ptr<const std::vector<uint8_t>> TakeSlot();

  static constexpr size_t kRecordBytes = 1540;  // the largest cell record

 private:
  std::mutex m_mutex;
  int32_t m_pos = 0;
  int32_t m_size = 64;
  int32_t m_slotLength = 1024;
  std::shared_ptr<std::vector<uint8_t>> m_slot;
};

// ---- the table -------------------------------------------------------------------------

// A DAO or ADO link setting block: a mode word, a second word (ADO only) and six texts.
// DAO texts: Title, Path, Connect, SQL, TableName, QueryName. ADO texts: Connect, User, a
// third text, TableName, SQL, ProcName.
struct DbLinkSettings {
  int32_t Mode = 0;
  int32_t Word2 = 0;
  std::array<KwString, 6> Texts;
  void InitDao() { *this = DbLinkSettings(); }
  void InitAdo() { *this = DbLinkSettings(); }
  void FreeStrings() {
    for (KwString& t : Texts) t.clear();
  }
};

// A named list of record numbers kept with a table.
struct VltNamedList {
  KwString Name;
  std::vector<int32_t> Records;
};

// One field of a layer table that links to a given table.
struct DbLinkRef {
  uint32_t OwnerId = 0;  // the layer's owner project
  uint32_t LayerId = 0;
  int32_t ItemKind = 0;
  int32_t FieldIndex = -1;
  DataBaseLink Link;
};

// Field predicates.
inline bool IsStoredLink(const DataBaseLink& link) { return (link.Mode & 1) == 0; }
inline bool IsVirtualLink(const DataBaseLink& link) { return (link.Mode & 1) != 0; }
inline bool IsVirtualColumn(const VltDbField& f) { return f.CalcKind != 0 && f.CalcTrigger == 0; }
inline bool IsCalcColumn(const VltDbField& f) { return (f.CalcKind == 1 || f.CalcKind == 3) && f.CalcTrigger == 0; }
inline bool IsStoredCalc(const VltDbField& f) { return (f.CalcKind == 1 || f.CalcKind == 3) && f.CalcTrigger == 1; }
inline bool IsRankColumn(const VltDbField& f) { return f.CalcKind == 2; }
inline bool IsKeyType(int32_t type) { return type == 0 || type == 1 || type == 3; }
// A virtual-link field: values read through the link, no cells of its own.
inline bool IsVirtualLinkField(const VltDbField& f) { return f.DbLink.Status != 0 && IsVirtualLink(f.DbLink); }

// "RGB(r,g,b)" to a colour word; 0 (colour 0) with fewer than three numbers.
int VltParseRgbText(const char16_t* text, uint32_t& colour);
// Text order by the user's collation: -1, 0, 1.
int KwCompareTextUser(const char16_t* a, const char16_t* b);
// The collation order of the user's locale (Japanese for a Japanese user), as the lists that
// show attribute values to people sort them: negative, 0 or positive.
int KwCollateUserLocale(KwStringView a, KwStringView b);

class VltDb : public VltBase, public VltFieldIndexLookup {
 public:
  // Rows: records 1 .. RecordCount, row 0 never a record, rows -1 .. -16 scratch rows.
  static constexpr int32_t kScratchRows = 16;
  static constexpr int32_t kNoRecord = -9999;
  // Rows beyond the request that every growth adds.
  static constexpr int32_t kGrowSpare = 257;
  // The most rows a table can hold (record numbers stay within int32).
  static constexpr int64_t kMaxRows = 0x7FFFFFF0;

  VltDb();
  ~VltDb() override;

  static const KwRuntimeClass& ClassVltDb();
  static std::unique_ptr<KwObject> CreateObject();

  // ---- identity ----
  static VltDb* FromId(uint32_t id);
  static size_t ListAll(std::vector<VltDb*>& out);
  static bool IsRegistered(const VltDb* db);
  void SetLayerLink(VltDbOwnerLayer* layer, int32_t kind);
  VltDbOwnerLayer* GetOwnerLayer() const { return OwnerLayer; }
  int32_t GetItemKind() const { return ItemKind; }

  // ---- overrides of the base object ----
  const KwRuntimeClass& GetRuntimeClass() const override;
  void SetId(uint32_t id) override;
  void SetModified(int32_t flag) override;
  bool IsAllowedA(uint8_t level) const override;
  bool IsAllowedB(uint8_t level) const override;
  bool CheckLevel0(uint8_t level) const override;
  bool CheckLevel1(uint8_t level) const override;
  bool CheckLevel2(uint8_t level) const override;
  bool CheckLevel3(uint8_t level) const override;
  void SetStatus(int32_t status) override;

  // ---- fields ----
  int32_t GetFieldCount() const { return static_cast<int32_t>(Fields.size()); }
  VltDbField* GetField(int32_t index) const;
  int32_t FindField(const char16_t* name) const;
  int32_t FindField(KwStringView name) const override;  // for note definitions: exact name
  bool SetFieldName(int32_t index, const char16_t* name);
  int GetFieldRef(int32_t index, _DBFIELD_DATA& out, int32_t depth);
  int32_t GetFieldType(int32_t index, bool storageFlag, int32_t depth);
  // The fields that style an item's pen (code, width, colour, flag, side distance, opacity;
  // -1 none) from one byte of render-key flags per field.
  void FindPaintFields(const std::vector<uint8_t>& flags, int32_t out[6]);
  // The fields that colour polygons (code, colour, opacity; -1 none) from the same marks:
  // an integer or numeric main key (the last one marked) before a real one, colour and
  // opacity sub keys before other fields of those types.
  void FindPolygonPaintFields(const std::vector<uint8_t>& flags, int32_t& code, int32_t& colour, int32_t& alpha);
  // The chart fields shown in display slot 0 or 1, in field order, each with its value
  // reference; a field whose reference does not resolve is left out. Returns the count.
  int32_t FindChartFields(int32_t slot, std::vector<int32_t>& fields, std::vector<_DBFIELD_DATA>& values);
  int32_t GetFieldValueType(int32_t index);
  int32_t GetFieldLinkKind(int32_t index) const;
  int32_t GetLinkWord(int32_t index) const;
  int32_t GetLinkStatus(int32_t index) const;
  bool IsVirtualField(int32_t index) const;
  bool IsCalcField(int32_t index) const;
  int32_t ListFields(int32_t purpose, std::vector<int32_t>& out, uint8_t userLevel, int32_t flags);

  // ---- records, view and selection ----
  int32_t GetCount(int32_t selector);
  bool IsRecordAlive(int32_t record) const;
  bool ViewRowToRecord(int32_t row, int32_t& record) const;
  bool RecordToViewRow(int32_t record, int32_t& row) const;
  int32_t CountSelected();
  bool SelRowToRecord(int32_t n, int32_t& record) const;
  bool IsSelected(int32_t record) const;
  bool FindSelected(int32_t record, int32_t& position) const;
  void GetSelection(std::vector<int32_t>& out) const { out = Selection; }
  void SetSelection(const std::vector<int32_t>& records);
  bool AddToSelection(int32_t record, bool normalise);
  bool RemoveFromSelection(int32_t record);
  void ResetSelection();
  void NormalizeSelection();
  int32_t GetSelectionSerial() const { return SelectionSerial; }
  void ClearMarks();
  uint8_t GetChangeMark(int32_t row) const;
  void SetChangeMark(int32_t row, uint8_t mark);
  bool GetCellColor(int32_t field, int32_t record, int32_t& colour) const;
  void SetCellColor(int32_t field, int32_t record, int32_t colour);
  std::vector<int32_t>& GetViewRows() { return ViewRows; }

  // ---- settings and display ----
  // The attribute grid's display settings live in the display word the table body stores:
  // bit 0 lets empty cells of MarkWhite fields be marked, bits 8-15 give the heading line
  // count (0 = single line) and bits 16-23 the text lines per row (0 = default).
  bool GetMarkEmpty() const { return (DispMode & 1) != 0; }
  int32_t GetHeadingLines() const { return (DispMode >> 8) & 0xFF; }
  int32_t GetRowLines() const { return (DispMode >> 16) & 0xFF; }
  // The field's storage class, or its type code where the class says too little (0, 4, 5);
  // -1 for a missing field.
  int32_t GetFieldKind(int32_t field) const;
  // Puts the fields in the order of their OrderKey members and remaps the references to them.
  void SortFieldsByOrder() { SortFields(); }
  // Reorders records first .. first + count - 1 of a table without a layer: permutation[i] is
  // the old record that becomes first + i.
  int ReorderRecords(int32_t first, int32_t count, const int32_t* permutation) {
    return count > 0 ? PermuteRecords(first, first + count - 1, permutation) : 0;
  }
  LOGFONTW GetFont() const { return Font; }
  void SetLockField(int32_t value);
  int32_t GetLockField() const { return LockField; }
  void SetDispMode(int32_t value) { DispMode = value; }
  int32_t GetDispMode() const { return DispMode; }
  int32_t GetUndoDepth() const { return UndoDepth; }
  bool IsUndoEnabled() const { return UndoEnabled != 0; }
  void ClearUndo();

  // ---- the table's own undo store (VltDbUndo.cpp) ----
  // A captured value: 1 a text (with its terminating zero), 2 raw bytes.
  struct UndoValue {
    int32_t Kind = 0;
    std::vector<uint8_t> Bytes;
  };
  struct UndoEntry {
    int32_t Kind = 0;
    int32_t A = 0, B = 0, C = 0;
    KwString Description;
    std::vector<UndoValue> Values;
  };
  // One side: entries in recording order and the index of each group's first entry.
  struct UndoSide {
    std::vector<UndoEntry> Entries;
    std::vector<int32_t> Groups;
  };
  // Entry kinds.
  static constexpr int32_t kUndoCell = 1, kUndoRecord = 11, kUndoRecordDeleted = 12, kUndoRecordInserted = 13,
                           kUndoRecordMoved = 14, kUndoFieldDeleted = 22, kUndoFieldInserted = 23, kUndoFieldMoved = 24,
                           kUndoSnapshot = 99;
  // Flags of RecordUndo.
  static constexpr int32_t kUndoToRedo = 0x1, kUndoJoin = 0x10, kUndoKeepRedo = 0x100;
  void RecordUndo(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flags, const char16_t* description);
  void RecordUndoEx(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flags, const char16_t* description) {
    RecordUndo(kind, a, b, c, flags, description);
  }
  int Undo(int doIt, int redo, int32_t* kind, int32_t* record, int32_t* field, KwString* description);
  int UndoSimple(int doIt, int32_t* kind, int32_t* record, int32_t* field, KwString* description) {
    return Undo(doIt, 0, kind, record, field, description);
  }
  int RedoSimple(int doIt, int32_t* kind, int32_t* record, int32_t* field, KwString* description) {
    return Undo(doIt, 1, kind, record, field, description);
  }
  void DropLastUndo();
  const std::vector<UndoEntry>& GetUndoList() const { return UndoSides[0].Entries; }
  const std::vector<UndoEntry>& GetRedoList() const { return UndoSides[1].Entries; }
  const UndoSide& GetUndoSide(int redo) const { return UndoSides[redo ? 1 : 0]; }
  // The extra-record block of a record (magic 6221): null when the record is out of range
  // or no listed field holds data.
  static constexpr int32_t kExtRecordMagic = 6221;
  std::unique_ptr<std::vector<uint8_t>> GetExtRecordList(int32_t record, const std::vector<int32_t>* fields);
  int ApplyExtRecords(int32_t record, const uint8_t* block, size_t size);
  // The records of the live members of the union that holds the record's item; empty for
  // a table without a layer or an item in no union.
  void SetTouchHold(int32_t hold) { TouchHold = hold; }
  int32_t GetTouchCount() const { return TouchCount; }
  void TouchRecord(int32_t record);
  std::vector<VltNamedList>& GetNamedLists() { return *NamedLists; }
  // External and bulk link state.
  std::array<int32_t, 4>& GetExtLink() { return ExtLink; }
  void SetBulkLinked(int32_t linked, int32_t mode) {
    BulkLinked = linked;
    BulkMode = mode;
  }
  bool IsBulkLinked() const { return BulkLinked != 0 || BulkMode != 0; }
  // Per-record state of a bulk link: entry byte 0 = 1 live.
  std::vector<std::array<uint8_t, 24>>& GetBulkState() { return BulkState; }
  void SetCalcRecord(int32_t record) { CalcRecord = record; }
  int32_t GetCalcRecord() const { return CalcRecord; }

  // ---- rows and records ----
  int GrowRows(int32_t n);
  // Memory one row takes in the columns (cells, record flags, change mark).
  int64_t RowBytes() const;
  int Reserve(int32_t n);
  int SetRecordCount(int32_t n);
  bool IsValidRow(int32_t row) const { return row >= -kScratchRows && row < AllocRows; }
  int ClearRecord(int32_t row);
  int InitRecordFrom(int32_t row, int32_t templateRow, bool withAutoNumbers);
  int CopyRecord(int32_t destination, int32_t source, int32_t flags);
  int CopyRecordFrom(int32_t destination, int32_t source, VltDb& sourceDb);
  bool MapFieldsByName(const VltDb& sourceDb, std::vector<int32_t>& map) const;
  int CopyRecordMapped(int32_t destination, int32_t source, VltDb& sourceDb, const std::vector<int32_t>& map);
  int AddRecords(int32_t n, int32_t templateRow);
  int InsertRecords(int32_t position, int32_t n, int32_t templateRow);
  int32_t MoveRecords(int32_t destination, int32_t source, int32_t n);
  int DeleteRecords(int32_t start, int32_t n, int32_t flags);
  int MoveRecordBlock(int32_t destination, int32_t source, int32_t n, int32_t flags);
  // Keeps the records whose flag (indexed by record id 1..n) is 1, closing the gaps.
  int CompactRecords(const uint8_t* keep, int32_t n);
  // order[i], i = 0..last - first, is the old record that becomes record first + i.
  int PermuteRecordRange(int32_t first, int32_t last, const int32_t* order);
  int PermuteRecords(int32_t first, int32_t last, const int32_t* order);
  // Sorts all records by up to 20 keys (count in the low 24 bits of keyCount).
  int SortRecords(const int32_t* keyFields, const int32_t* descending, int32_t keyCount);
  int CompareRecords(int32_t rowA, int32_t rowB, int32_t field);
  bool IsLockedByLink();

  // ---- searching texts and keys ----
  // Walks from `record` (forward or backward) to the next record whose value in the field
  // matches; numbers are matched whole. 1 with the record set to the match.
  int FindText(int32_t& record, int32_t field, bool forward, const char16_t* text, bool matchCase, bool linked,
               bool selectedOnly, bool exact);
  // Spreads key=value arguments of a text field into one new text field per key; the
  // number of distinct keys.
  int32_t SplitKeyValueField(int32_t source, int32_t flags);
  // The key's text from this table's keys, else its layer's, else its owner's.
  int LookupKey(const char16_t* key, KwString& out, int32_t length);
  // The records of the items that share a union with the item; 0 without a union.
  int32_t GetUnionRecords(int32_t record, std::vector<int32_t>& out);
  void RenumberAutoFields();
  // Fresh values (column maximum + 1 onward) for duplicate or empty unique-number cells.
  void RenumberUniqueFields() { RenumberAutoFields(); }

  // ---- cell values (plain setters; conversions through text) ----
  // The raw value of a cell: a text, a blob's bytes, a cell; for a calculated column the
  // produced value (held by `out`, which must then be given); null otherwise. With
  // followKey a virtual-link field answers its key field's raw value.
  const void* GetText(int32_t field, int32_t row, bool followKey, _DBFIELD_DATA* out = nullptr);
  int SetValue(int32_t field, int32_t row, const void* value, int32_t flags, uint32_t length = 0);
  int SetValueText(int32_t field, int32_t row, const char16_t* text, int32_t flags);
  int SetInt(int32_t field, int32_t row, int32_t value);
  int SetInt64(int32_t field, int32_t row, int64_t value);
  int SetDouble(int32_t field, int32_t row, double value);
  int SetBlob(int32_t field, int32_t row, const void* bytes, uint32_t length, int32_t flags);
  int SetBlobObject(int32_t field, int32_t row, const class VltBlob* blob, int32_t flags);
  // Rebuilds a text column's heap with only the texts its cells still refer to; 0 when no
  // temporary file could be had (the heap is left as it was).
  int CompactTextHeap(int32_t field);
  // Copies a cell's null flag between fields and rows (both with the option).
  void CopyNullFlag(VltDbField& to, int32_t toRow, const VltDbField& from, int32_t fromRow);

  // ---- value references and readers ----
  int GetValueRef(int32_t field, int32_t row, _DBFIELD_DATA& out, int32_t depth);
  int GetValueRefEx(int32_t field, int32_t row, std::vector<_DBFIELD_DATA>& list, int32_t depth);
  int32_t GetInt(int32_t field, int32_t row, int32_t depth = 10);
  int64_t GetInt64(int32_t field, int32_t row, int32_t depth = 10);
  double GetDouble(int32_t field, int32_t row, int32_t depth = 10);
  // Rotation fields the symbols of the table's items turn by (drawn by that field, or shown
  // as text); their indexes replace out's contents. Returns how many there are.
  int32_t ListAngleFields(std::vector<int32_t>& out) const;
  // Turns the listed angle fields of a record along with a transform of its item: `at` and
  // `north` are the item's position and a point north of it, both mapped; every value loses
  // the direction of the mapped north (degrees from +y toward +x, within -90 ... +90).
  // 0 when the list is empty.
  int RotateAngleFields(const std::vector<int32_t>& fields, const _FPOINT& at, const _FPOINT& north, int32_t record);
  uint32_t GetColor(int32_t field, int32_t row, int32_t depth = 10);
  int GetValueText(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks);
  int GetValueTextEx(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks,
                     const char16_t* separator = nullptr);
  int GetValueTextJoined(int32_t field, int32_t row, KwString& out, int32_t length, bool followLinks);
  static int CompareCells(const void* a, const void* b, int32_t storageClass);
  int CompareRecords(int32_t rowA, int32_t rowB);
  int CompareRecordsBy(int32_t rowA, int32_t rowB, const std::vector<int32_t>& fields);
  bool HasAnyValue(int32_t row);
  // Adds the absorbed record's "@@ID履歴" text to the kept record's (defined by the topology
  // library, which joins arcs); 1 when the kept record changed.
  int AppendIdHistory(int32_t keepRecord, int32_t absorbedRecord);
  int32_t ListDistinctValues(int32_t field, bool allLinked, std::vector<KwString>& out, int32_t maxCount,
                             KwProgress* progress);
  // The distinct value texts of the field over the live records (display form when asked),
  // numeric fields in numeric order, others in the user locale's collation order; 0 and no
  // texts when more than `limit` are found.
  int32_t GetDistinctValues(int32_t field, bool display, std::vector<KwString>& out, int32_t limit,
                            KwProgress* progress);
  // Every distinct value text of the live records (display form when asked) mapped to the
  // raw text of the first record that shows it (to itself without the display form);
  // ordered by code units. With a progress object the loop stops when it asks to.
  int32_t GetValueCodeMap(int32_t field, bool display, std::map<KwString, KwString>& out, KwProgress* progress);
  void FindLinksInLayer(VltDbOwnerLayer& layer, std::vector<DbLinkRef>& list) const;
  int FindLinkingFields(std::vector<DbLinkRef>& list, bool withWideArea, KwProgress* progress) const;
  double GetRankValue(int32_t field, int32_t row, bool& isNull);

  // ---- calculated and ranked columns, sort values ----
  // Compiles a calculated column's expression into its calculation block; 1 when compiled,
  // 0 (and no items) otherwise.
  int RunFieldCalc(int32_t field);
  bool CompileCalcExpr(const KwString& text, bool calcMode, std::vector<uint8_t>& items, int32_t& count);
  // Resolves a ranked column's reference field; true when it names an existing field.
  bool ResolveRankRef(int32_t field);
  // The rank of a record's reference value in the column's ranges, 0 when none matches;
  // emptyOut receives the matching entry's empty mark.
  int32_t GetRank(int32_t field, int32_t record, int32_t* emptyOut);
  // The value records are compared by, held by the result itself (never by a shared
  // buffer): Kind 0 none, 1 the text in Text, 2 the value Ref points to.
  struct SortValue {
    int32_t Kind = 0;
    KwString Text;
    _DBFIELD_DATA Ref;
  };
  SortValue GetSortValue(int32_t field, int32_t record, bool linkedAll);

  // ---- fields ----
  int AddField(std::unique_ptr<VltDbField> field);
  int AddFieldOfType(int32_t type, int32_t align, int32_t charSize);
  int AddFieldNamed(int32_t type, const char16_t* name, int32_t align, int32_t charSize);
  int AddFieldDef(const VltFieldDescriptor& definition);
  int AddFieldFromOldDef(const VltFieldTransferRecord& definition);
  int AddFieldCopy(const VltDbField* field);
  int32_t EnsureField(const char16_t* name, int32_t type, int32_t align, int32_t charSize);
  int ReplaceField(int32_t index, const VltDbField& definition, KwProgress* progress);
  int RecalcStoredField(int32_t index, KwProgress* progress);
  int DeleteField(int32_t index, int32_t flags);
  int DeleteAllFields();
  int MoveField(int32_t destination, int32_t source, int32_t flags);
  int DuplicateField(int32_t destination, int32_t source, int32_t flags);
  void SortFields();
  int SetFieldWord(int32_t index, int32_t value);
  void RemapNoteFieldRefs(VltDbField& field, const std::vector<int32_t>& map);
  // Resolves links, calculations and ranks and makes the render keys consistent; with
  // kFixupKeepRenderKeys the render keys stay as stored (a reader changes nothing it read).
  static constexpr int32_t kFixupKeepRenderKeys = 0x40000000;
  void FixupFields(int32_t flags);
  void RefreshField(int32_t index);
  int32_t BindLink(VltDb* linkedDb, int32_t index);

  // ---- the binary body (VltDbFile.cpp) ----
  // Section flags of ReadRaz / WriteRaz.
  static constexpr int32_t kRazRecords = 1, kRazSelection = 2, kRazRowCaches = 4, kRazSearch = 8, kRazScratch = 16,
                           kRazBaseSections = 32, kRazScript = 64;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int ReadRaz(CFile& file, int32_t* error, KwProgress* progress, int32_t flags);
  int WriteRaz(CFile& file, int32_t* error, KwProgress* progress, int32_t flags);
  // The older body forms, each falling back to the next older one from the body start:
  // v6, old, oldest. 1 on success; 0 with the error code otherwise. None of them connects
  // an external link: a link read from the body is kept for RestoreLinks.
  int ReadRazV6(CFile& file, int32_t* error, KwProgress* progress, int32_t flags);
  int ReadRazOld(CFile& file, int32_t* error, KwProgress* progress, int32_t flags);
  int ReadRazOldest(CFile& file, int32_t* error, KwProgress* progress);
  int ReadBodyInfo(CFile& file, int32_t* error);
  int ReadInfoFromFile(const KwString& path, int32_t* error);
  int OpenStreamed(const KwString& path, int32_t* error);
  int LoadStreamRecord(int32_t record);
  bool IsStreamed() const { return StreamFile != nullptr; }
  int32_t GetStreamRecord() const { return StreamRecord; }
  // Connects the external links the table names (DAO, ADO, bulk) and brings their records
  // in. Called on the user's request only; a read never connects anything.
  int RestoreLinks(int32_t* error, KwProgress* progress);

  // ---- external link settings ----
  void SetDaoLink(const DbLinkSettings& settings, int32_t on, int32_t configured);
  void SetAdoLink(const DbLinkSettings& settings, int32_t on, int32_t configured);
  const DbLinkSettings& GetDaoLink() const { return DAOLink; }
  const DbLinkSettings& GetAdoLink() const { return ADOLink; }
  bool IsDaoLinked() const;
  bool IsAdoLinked() const;
  bool IsDaoConfigured() const;
  bool IsAdoConfigured() const;

  // ---- the XML element (VltDbXml.cpp) ----
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // ---- file operations and duplication (VltDbFileOps.cpp) ----
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  bool SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                  KwProgress* progress) override;
  bool LoadLinked(int32_t ignored, KwProgress* progress) override;
  // Modes: 0 structure only, 1 full copy, 2 live selected records, 3 live items of the layer.
  static std::unique_ptr<VltDb> Dup(VltDb* db, int32_t mode);
  std::unique_ptr<VltDb> DupToFile(int32_t mode, CFile* file);
  int WriteSelectedRecords(CFile& file);
  // keep[1..n]: 1 keeps the record of that number.
  void PackRecords(const uint8_t* keep, int32_t n);

  // ---- state the files carry ----
  int32_t GetRecordCount() const { return RecordCount; }
  int32_t GetAllocRows() const { return AllocRows; }
  int32_t GetViewState() const { return ViewState; }
  void SetFont(const LOGFONTW& font) { Font = font; }
  std::array<int32_t, 3>& GetFileWords3() { return FileWords3; }
  int32_t GetFileWord1() const { return FileWord1; }
  int32_t GetFileWord2() const { return FileWord2; }
  std::vector<uint8_t>& GetScratchFile() { return ScratchFile; }
  // The search settings as their own library stores them, carried unchanged.
  std::vector<uint8_t>& GetSearchSettings() { return SearchSettings; }
  int32_t GetBulkMode() const { return BulkMode; }
  std::array<int64_t, 2>& GetBulkPtrs() { return BulkPtrs; }
  const std::map<int64_t, int32_t>& GetCellColors() const { return CellColors; }

 private:
  void Register();
  VltBase* OwnerProjectBase() const;
  bool AskOwners(bool (VltBase::*check)(uint8_t) const, uint8_t level) const;
  // The cell size of a field at its current definition.
  static int32_t CellSize(const VltDbField& f) { return f.GetCellSize(); }
  void ZeroFrom(int32_t firstRow);
  // Copies one field's raw value and null flag between rows of this table.
  void CopyCell(VltDbField& f, int32_t field, int32_t destination, int32_t source);
  void FillAutoNumbers(int32_t row);
  void RemapAllNoteRefs(const std::vector<int32_t>& map);
  int ProduceRank(VltDbField& f, int32_t row, _DBFIELD_DATA& out);
  int ProduceCalc(VltDbField& f, int32_t field, int32_t row, _DBFIELD_DATA& out);
  void FillOwnRef(int32_t field, int32_t row, _DBFIELD_DATA& out);
  bool CaptureCell(int32_t field, int32_t row, UndoValue& out) const;
  void RestoreCell(int32_t field, int32_t row, const UndoValue& value);
  bool CaptureUndo(UndoEntry& entry);
  void ApplyUndo(const UndoEntry& entry, int redo);
  int SetValueOne(int32_t field, int32_t row, const void* value, int32_t flags, uint32_t length);
  int SetValueTextOne(int32_t field, int32_t row, const char16_t* text, int32_t flags);
  int StoreText(VltDbField& f, int32_t field, int32_t row, const char16_t* text);

  VltDbOwnerLayer* OwnerLayer = nullptr;
  int32_t ItemKind = 0;
  std::vector<std::unique_ptr<VltDbField>> Fields;
  int32_t LockField = 0;
  int32_t RecordCount = 0;
  int32_t AllocRows = 1;
  int32_t ViewState = 0;
  int32_t DispMode = 0;
  int32_t FileWord1 = 0;
  std::array<uint32_t, 4> DisplayColors{0x000000, 0xFFFFFF, 0x800000, 0xFF00FF};
  LOGFONTW Font;
  std::array<int32_t, 3> FileWords3{};
  std::vector<int32_t> Selection;
  std::vector<int32_t> ViewRows;
  std::vector<uint8_t> ChangeMarks;
  std::array<int32_t, 4> ExtLink{};
  DbLinkSettings DAOLink;
  DbLinkSettings ADOLink;
  std::unique_ptr<std::vector<VltNamedList>> NamedLists;
  mutable int32_t LinkGuard = 0;
  int32_t UndoDepth = 50;
  std::array<UndoSide, 2> UndoSides;
  int32_t UndoEnabled = 1;
  int32_t FileWord2 = 100;
  int32_t SelectionSerial = 0;
  std::map<int64_t, int32_t> CellColors;
  int32_t CalcRecord = kNoRecord;
  int32_t TouchHold = 0;
  int32_t TouchCount = 0;
  DbCalcRing CalcRing;
  int32_t BulkLinked = 0;
  int32_t LinkLocked = 0;
  std::vector<std::array<uint8_t, 24>> BulkState;
  int64_t BulkSerial = 0;
  int32_t BulkMode = 0;
  std::array<int64_t, 2> BulkPtrs{};
  std::vector<uint8_t> ScratchFile;
  std::vector<uint8_t> SearchSettings;
  std::unique_ptr<CFile> StreamFile;
  std::vector<uint64_t> StreamOffsets;
  int32_t StreamRecord = kNoRecord;

  friend class VltDbBody;
  friend class VltDbOldBody;
};

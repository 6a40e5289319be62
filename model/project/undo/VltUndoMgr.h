#pragma once
// One undo history of a project: the states model items had before they changed, kept as
// records in one growable byte buffer and grouped into steps that remember where they
// began. Every project owns two (undo and redo); replaying the latest step of one writes
// the reverse of each change into the other, so undo and redo are one operation.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class VltMgr;
class VltLayer;

// One step: where its records begin, what the user is shown, where the view was and when.
struct UndoInfo {
  int64_t start = 0;
  KwString title;
  _ROTRECT view;
  int64_t time = 0;  // local date and time as seconds since 1970 read as local clock time
};

// A step titled `title` (empty for null) at the view (zero for null), opened now.
UndoInfo VltUndoMakeInfo(const char16_t* title, const _ROTRECT* view);

// The head of every record; `size` counts the whole record, header included.
struct _UNDOHDR {
  int32_t kind = 0;
  int32_t objectId = 0;
  int32_t subKind = 0;
  int32_t item = 0;
  int32_t second = 0;
  int32_t size = 0;
};

// Record kinds.
enum : int32_t {
  kUndoNode = 1,
  kUndoArc = 2,
  kUndoPnt = 3,
  kUndoNrmPnt = 4,
  kUndoPol = 5,
  kUndoUnion = 6,
  kUndoQShapeElm = 7,
  kUndoEShapeHead = 8,  // a free-drawing element's header and keys
  kUndoEShapeElm = 9,   // a whole free-drawing element
  kUndoDbRecord = 11,
  kUndoEShapeMove = 22,
  kUndoNodeAdded = 101,
  kUndoArcAdded = 102,
  kUndoNrmPntAdded = 104,
  kUndoUnionAdded = 106,
  kUndoQShapeElmAdded = 107,
  kUndoEShapeElmAdded = 108,
};

// What the histories need of the quick-shape set, which lives in a library above the
// model. The library that owns it installs it (VltUndoSetShapeLink); without it those
// records are neither written nor replayed.
class VltUndoShapeLink {
 public:
  virtual ~VltUndoShapeLink() = default;
  // The quick-shape element at the 1-based index of the project's set, written by its own
  // write operation; false when it is absent or not valid.
  virtual bool GetQShapeElement(VltMgr& project, int32_t index, int32_t& type, std::vector<uint8_t>& bytes) = 0;
  // Reads an element back from its bytes and inserts it at the index; false when refused.
  virtual bool InsertQShapeElement(VltMgr& project, int32_t index, const uint8_t* bytes, size_t size) = 0;
  // Removes the element at the index and deletes it; false when there is none.
  virtual bool RemoveQShapeElement(VltMgr& project, int32_t index) = 0;
  // The length of the project's quick-shape list, empty entries included; -1 when the
  // project holds no set of the linked-in class (a kept body is written as it came).
  virtual int32_t GetQShapeCount(VltMgr& /*project*/) { return -1; }
};
// Installs the link in the current Runtime (null removes it); the previous one is returned.
VltUndoShapeLink* VltUndoSetShapeLink(VltUndoShapeLink* link);
VltUndoShapeLink* VltUndoGetShapeLink();

class VltUndoMgr {
 public:
  static constexpr int64_t kMiB = 1048576;
  static constexpr int64_t kGrowStep = 65536;
  // Bounds of the two settings: a byte limit of 1 MiB to 64 GiB, 1 to 100000 steps.
  static constexpr int32_t kMinSizeMiB = 1, kMaxSizeMiB = 65536;
  static constexpr int32_t kMinSteps = 1, kMaxSteps = 100000;

  explicit VltUndoMgr(VltMgr* project);
  ~VltUndoMgr();
  VltUndoMgr(const VltUndoMgr&) = delete;
  VltUndoMgr& operator=(const VltUndoMgr&) = delete;

  // Frees the buffer and every step, switches the history on and reads both limits again.
  void Reset();
  bool IsOn() const { return m_on; }
  void SetOn(bool on) { m_on = on; }
  int64_t GetByteLimit() const { return m_byteLimit; }
  int32_t GetStepLimit() const { return m_stepLimit; }
  int64_t GetUsedBytes() const { return m_used; }
  const std::vector<UndoInfo>& GetSteps() const { return m_steps; }

  // ---- steps ----
  bool BeginStep(const UndoInfo* info);
  bool PopStep(UndoInfo* out);
  bool GetLastTitle(KwString* out) const;

  // ---- recording (true when the record was stored) ----
  bool SaveNode(int32_t layerId, int32_t nodeId);
  bool SaveArc(int32_t layerId, int32_t arcId);
  bool SavePnt(int32_t layerId, int32_t pntId);
  bool SaveNrmPnt(int32_t layerId, int32_t nrmPntId);
  bool SavePol(int32_t layerId, int32_t polId);
  bool SaveUnion(int32_t layerId, int32_t memberKind, int32_t unionId);
  bool SaveQShapeElm(int32_t index);
  // itemKind 0: `objectId` is a database id; otherwise the layer's database of that kind.
  bool SaveDbRecord(int32_t objectId, int32_t itemKind, int32_t record, const std::vector<int32_t>* fields);
  // Free-drawing elements, named by the layer's run-time id and the element id: the
  // header and keys of a live element, the whole element in its slot (false when the slot
  // is empty), an element just added (undone by deleting it), and a z-order move.
  bool SaveEShapeHead(int32_t eshapeId, int32_t id);
  bool SaveEShapeElm(int32_t eshapeId, int32_t id);
  bool SaveEShapeElmAdded(int32_t eshapeId, int32_t id);
  bool SaveEShapeMove(int32_t eshapeId, int32_t from, int32_t to);
  bool SaveNodeAdded(int32_t layerId, int32_t nodeId);
  bool SaveArcAdded(int32_t layerId, int32_t arcId);
  bool SaveNrmPntAdded(int32_t layerId, int32_t nrmPntId);
  bool SaveUnionAdded(int32_t layerId, int32_t memberKind, int32_t unionId);
  bool SaveQShapeElmAdded(int32_t index);

  // Puts the latest step back; the number of records applied. `headers` receives every
  // record's header in replay order, `info` the step, `other` the reverse step.
  int Replay(std::vector<_UNDOHDR>* headers, VltUndoMgr* other, UndoInfo* info);

 private:
  bool Append(const _UNDOHDR& head, const void* payload, size_t size);
  bool AppendParts(_UNDOHDR head, const std::vector<std::pair<const void*, size_t>>& parts);
  void Trim();
  VltLayer* FindLayer(int32_t layerId) const;
  bool Apply(const _UNDOHDR& head, const uint8_t* payload, size_t size, VltUndoMgr* other);

  VltMgr* m_project;
  int64_t m_byteLimit = 16 * kMiB;
  int32_t m_stepLimit = 50;
  bool m_on = true;
  int64_t m_used = 0;
  std::vector<uint8_t> m_buffer;  // its size is the capacity
  std::vector<UndoInfo> m_steps;
};

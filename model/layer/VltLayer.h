#pragma once
// The vector layer of the model: a topology of nodes, arcs and polygons, free points,
// normal points, mesh cells and unions, each kind numbered from 1, with one attribute
// table per item kind (record number = item id), display blocks for the painters, the
// render names of its kinds, an optional background raster and the curves its arcs were
// made from. The layer is its own coordinate descriptor. Layers find each other and are
// found by run-time id through the layer registry.
//
// Item records (VltLayerItems.h) live in growable arrays indexed by id. The editing
// primitives that add, move and delete single items belong to the topology library and
// are members declared here and defined there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/KwArray.h"
#include "geometry/fit/KwTransform2D.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/ArcCurveStore.h"
#include "model/layer/LayerDisp.h"
#include "model/layer/VltLayerCoverQuad.h"
#include "model/layer/VltLayerItems.h"
#include "model/layer/VltLayerServices.h"

class KwProgress;
struct ArcCheckStats;
struct _ITEMIDEx;
struct AttrFieldSlots;
class RenderParams;
struct DispModeBlock;
class VltHitSink;
class VltLayerRenderHooks;

// One item array: records indexed by id, the highest id in use (count), the slots
// allocated (capacity, always above count once the array exists) and the count the
// file information recorded.
template <class T>
struct VltItemStore {
  T* Items = nullptr;
  int32_t Count = 0;
  int32_t Capacity = 0;
  int32_t FileCount = 0;
};

using KwIntArray = KwArray<int32_t, int32_t>;
using KwPointArray = KwArray<_FPOINT>;

class VltLayer : public VltBase, public CoordInfo, public VltDbOwnerLayer {
 public:
  VltLayer();
  ~VltLayer() override;
  VltLayer(const VltLayer&) = delete;
  VltLayer& operator=(const VltLayer&) = delete;

  static const KwRuntimeClass& ClassVltLayer();
  static std::unique_ptr<KwObject> CreateObject();

  // ---- identity ----
  static VltLayer* FromId(uint32_t id);
  static bool IsRegistered(const VltLayer* layer);
  // Sets the process-wide default coordinate block later layers copy (types 1, 2, 3).
  static void SetDefaultCoordParam(const CoordInfoData& data);

  // ---- overrides of the base object ----
  const KwRuntimeClass& GetRuntimeClass() const override;
  void SetOwner(const VltBase* owner) override;
  void SetId(uint32_t id) override;
  using VltBase::GetId;
  void SetName(const char16_t* title) override;
  bool IsModified() const override;
  void SetModified(int32_t flag) override;
  void ClearModified() override;
  bool IsAllowedA(uint8_t level) const override;
  bool IsAllowedB(uint8_t level) const override;
  void SetAllowedA(uint8_t level, int32_t allow) override;
  void SetAllowedB(uint8_t level, int32_t allow) override;
  void SetDenyFlags(uint8_t level, int32_t flags) override;
  bool CheckLevel0(uint8_t level) const override;
  bool CheckLevel1(uint8_t level) const override;
  bool CheckLevel2(uint8_t level) const override;
  bool CheckLevel3(uint8_t level) const override;
  void SetStatus(int32_t status) override;
  virtual int64_t GetModifyTimeDeep(bool deep) const;

  // ---- the table owner interface ----
  VltBase& GetLayerBase() override { return *this; }
  bool IsItemAlive(int32_t kind, int32_t id) const override { return IsItemAlive(kind, id, 0); }
  bool HasItems(int32_t kind) const override;
  void ListLiveIdsVec(int32_t kind, std::vector<int32_t>& out) const override;
  int32_t GetItemCount(int32_t kind) const override { return GetItemCount(kind, true); }
  bool IsRegistered() const override { return IsRegistered(this); }
  VltDb* GetItemDb(int32_t kind) const override { return GetDb(kind); }
  bool IsLinkedLayer() override { return IsLinked(); }
  void ClearProjectUndo() override;
  int32_t ListUnionRecords(int32_t kind, int32_t item, std::vector<int32_t>& out) const override {
    const int32_t u = FindUnionOfMember(kind, item, nullptr);
    return u > 0 ? GetUnionMemberVector(kind, u, out) : 0;
  }

  // ---- databases, render names and settings ----
  VltDb* GetDb(int32_t kind) const;
  int SetDb(int32_t kind, VltDb* db, int32_t flags);
  uint8_t IsDbTitleKept(int32_t kind) const;
  void SetDbTitleKept(int32_t kind, uint8_t keep);
  const KwString* GetRenderName(int32_t kind) const;
  void SetRenderName(int32_t kind, const char16_t* text);
  int32_t GetOrder() const { return m_order; }
  void SetOrder(int32_t order);
  void SetNoTextAlign(int32_t value);
  void SetTextInScreen(int32_t value);
  int32_t GetNoQDisp(bool bk) const { return bk ? NoQDispBk : NoQDisp; }
  void SetPackOnLoad(int32_t value) { m_packOnLoad = value; }
  int32_t GetPackOnLoad() const { return m_packOnLoad; }
  const ScaleDispControl& GetScaleDispControl() const { return m_scaleDisp; }
  void SetScaleDispControl(const ScaleDispControl& control);
  bool IsVisibleAtScale(double denominator) const { return m_scaleDisp.IsVisibleAt(denominator); }
  ArcCurveStore& GetArcCurves() { return *m_arcCurves; }
  const ArcCurve* GetArcCurve(int32_t arcId, bool force) const;
  VltLayerImage* GetImage(int32_t options);
  void SetImage(std::unique_ptr<VltLayerImage> image, const char16_t* path, int32_t mode);
  bool HasImage() const;
  // Pending render parameters an importer leaves for the project.
  void SetPendingRenderParams(std::unique_ptr<VltBase> params) { m_pendingRender = std::move(params); }
  std::unique_ptr<VltBase> TakePendingRenderParams() { return std::move(m_pendingRender); }
  // The second coordinate block the binary layer file keeps and writes back.
  std::array<uint8_t, CoordInfoData::kSize>& GetSecondCoordParam() { return m_secondCoord; }

  // ---- display blocks ----
  // Kinds 1..5; any set other than 0 is the BK set.
  LayerDisp* GetLayerDisp(int32_t kind, int32_t set);
  int SetLayerDisp(int32_t kind, int32_t set, const LayerDisp& block);
  LayerBkImage& GetLayerBkImage() { return m_bkImage; }

  // ---- link words ----
  bool IsFileLinked();
  bool IsLinked();
  int32_t GetLinkWordC() const { return LinkWordC; }

  // ---- item access (ids from 1) ----
  VltNode* GetNode(int32_t id, bool any = false) const { return Slot(m_nodes, id, any); }
  VltArc* GetArc(int32_t id, bool any = false) const { return Slot(m_arcs, id, any); }
  VltPol* GetPol(int32_t id, bool any = false) const { return Slot(m_pols, id, any); }
  VltPnt* GetPnt(int32_t id, bool any = false) const { return Slot(m_pnts, id, any); }
  VltNrmPnt* GetNrmPnt(int32_t id, bool any = false) const { return Slot(m_nrmPnts, id, any); }
  VltUnion* GetUnion(int32_t memberKind, int32_t id, bool any = false) const;
  bool IsItemAlive(int32_t kind, int32_t id, int32_t options) const;
  bool IsUnionAlive(int32_t memberKind, int32_t id) const;
  int32_t GetItemCount(int32_t kind, bool highest) const;
  int32_t CountNodes() const;
  int32_t CountArcs() const;
  int32_t CountPols() const;
  int32_t CountPnts() const;
  int32_t CountMeshCells() const;
  int32_t CountNrmPnts() const;
  // The control points to mark (live normal points that are not oblique-grid values, and
  // one at each crossing of an oblique-grid X line with a Y line) and the grid's line
  // segments as pairs of world points (X lines first). Returns the number of points.
  int32_t BuildObliqueGrid(std::vector<VltNrmPnt>& points, std::vector<_FPOINT>& lines);
  int32_t CountUnions(int32_t memberKind) const;
  int32_t CountArcCurves() const { return m_arcCurves->GetCount(); }
  bool HasNodes() const;
  bool HasArcs() const;
  bool HasPols() const;
  bool HasPnts() const;
  bool HasMeshCells() const;
  bool HasUnions(int32_t memberKind) const;
  int32_t MaxNodeId() const { return std::max(m_nodes.Count, m_nodes.FileCount); }
  int32_t MaxArcId() const { return std::max(m_arcs.Count, m_arcs.FileCount); }
  int32_t MaxPolId() const { return std::max(m_pols.Count, m_pols.FileCount); }
  int32_t MaxPntId() const { return std::max(m_pnts.Count, m_pnts.FileCount); }

  // The raw stores, for the readers, packing and the topology code.
  VltItemStore<VltNode>& Nodes() { return m_nodes; }
  VltItemStore<VltArc>& Arcs() { return m_arcs; }
  VltItemStore<VltPol>& Pols() { return m_pols; }
  VltItemStore<VltPnt>& Pnts() { return m_pnts; }
  VltItemStore<VltNrmPnt>& NrmPnts() { return m_nrmPnts; }
  // Member kind 1..4; null otherwise.
  VltItemStore<VltUnion>* Unions(int32_t memberKind);

  // ---- arrays and memory ----
  int ReserveNodes(int32_t n);
  int ReserveArcs(int32_t n);
  int ReservePols(int32_t n);
  int ReservePnts(int32_t n);
  int ReserveMeshCells(int32_t n);
  int ReserveUnions(int32_t memberKind, int32_t n);
  int ReserveNrmPnts(int32_t n);
  // Lists are blocks of the C heap, or lie inside the int pool (owned by the pool).
  void FreeBlock(void* block);
  void* ReallocBlock(void* block, size_t oldSize, size_t newSize);
  // Allocates a list block of `bytes` (at least one byte), null on failure.
  static void* AllocBlock(size_t bytes);
  // Installs the int pool (taking ownership of a block of the C heap).
  void SetIntPool(void* pool, size_t bytes);
  const void* GetIntPool() const { return m_intPool; }
  size_t GetIntPoolSize() const { return m_intPoolSize; }
  void FreeItems();
  void FreeNodes();
  void FreeArcs();
  void FreePnts();
  void FreePols();
  void FreeUnions(int32_t memberKind);
  bool HasCoverQuad(int32_t kind) const;
  VltLayerCoverQuad* GetCoverQuad(int32_t kind) const;
  // Hands the layer a cover for the slot of its item kind (kinds 1..4).
  void SetCoverQuad(std::unique_ptr<VltLayerCoverQuad> quad);
  void DropCoverQuad(int32_t kind);

  // ---- flags ----
  int SetItemFlags(int32_t kind, int32_t id, uint32_t clear, uint32_t set);
  int SetUnionFlags(int32_t memberKind, int32_t id, uint32_t clear, uint32_t set);
  int SetItemRefFlags(const _ITEMID& ref, uint32_t clear, uint32_t set);
  int SetAllItemFlags(int32_t kind, uint32_t clear, uint32_t set);
  int SetAllFlags(uint32_t clear, uint32_t set);
  int SetAllUnionFlags(int32_t memberKind, uint32_t clear, uint32_t set);
  bool ItemHasFlags(int32_t kind, int32_t id, uint32_t mask) const;
  bool ItemRefHasFlags(const _ITEMID& ref, uint32_t mask) const { return ItemHasFlags(ref.Kind, ref.ItemId, mask); }
  int TestItemFlag10(int32_t kind, int32_t id) const { return ItemHasFlags(kind, id, kVltFlagCalcTest) ? 1 : 0; }
  bool AnyNodeFlagged(uint32_t mask) const;
  bool AnyArcFlagged(uint32_t mask) const;
  bool AnyPntFlagged(uint32_t mask) const;
  bool AnyPolFlagged(uint32_t mask) const;
  int32_t CountFlagged(int32_t kind, uint32_t mask) const;
  bool CollectFlagged(int32_t kind, uint32_t mask, KwIntArray& out) const;
  bool FlagItemsByIds(int32_t kind, uint32_t mask, const int32_t* ids, int32_t n, int32_t options);
  bool FlagItemsByIdArray(int32_t kind, uint32_t mask, const KwIntArray& ids, int32_t options) {
    return FlagItemsByIds(kind, mask, ids.GetData(), static_cast<int32_t>(ids.GetSize()), options);
  }
  bool FlagUnionsByIds(int32_t memberKind, uint32_t mask, const int32_t* ids, int32_t n, int32_t options);
  // Unless flags has bit 1, clears the bits on every item of the kind; then sets them on
  // the listed ids.
  bool SetItemFlagsList(int32_t kind, uint32_t bits, const KwIntArray& ids, int32_t flags) {
    return FlagItemsByIdArray(kind, bits, ids, flags);
  }
  int FlagPolArcs(uint32_t mask);
  int FlagPolsByArcs(uint32_t mask, bool any);
  int MarkChildPols(int32_t ignored, bool keep);
  int MarkParentPols(int32_t ignored, bool keep);
  int MarkConnected(int32_t nodeId);
  int SyncDbSelection(int32_t kind);

  // ---- id lists ----
  void ListLiveIds(int32_t kind, KwIntArray& out) const;
  int32_t ListLiveIdsVecCount(int32_t kind, std::vector<int32_t>& out) const;
  int32_t PruneIdList(int32_t kind, KwIntArray& ids) const;
  int32_t PruneIdVector(int32_t kind, std::vector<int32_t>& ids) const;

  // ---- time stamps (unsigned 32-bit seconds since 1970) ----
  int SetItemTime(int32_t kind, int32_t id, int64_t time);
  int SetAllItemTimes(int32_t kind, int64_t time);
  int SetTimeStamps(int64_t time);
  int64_t GetItemTime(int32_t kind, int32_t id) const;

  // ---- geometry ----
  void UpdateArcBounds(VltArc& arc);
  void UpdatePolBounds(VltPol& pol);
  void UpdateBounds();
  int AppendArcPoints(int32_t signedId, KwPointArray& out) const;
  int AppendArcPointsCont(int32_t signedId, std::vector<_FPOINT>& out) const;
  int ArcsToPoints(const KwIntArray& ids, KwPointArray& out) const;
  int ArcIdsToPoints(const std::vector<int32_t>& ids, std::vector<_FPOINT>& out) const;
  int GetPolRing(int32_t polId, std::vector<_FPOINT>& out, bool reverse);
  int GetPolPointsEx(int32_t polId, KwPointArray& out, KwIntArray& partEnds, bool withHoles, bool reverse);
  int GetPolPoints(int32_t polId, KwPointArray& out, bool withHoles, bool reverse);
  int GetPolPointsParts(int32_t polId, KwPointArray& out, bool withHoles, bool reverse,
                        KwArray<uint8_t, uint8_t>* markers);
  int GetPolParts(int32_t polId, KwPointArray* rings, int32_t room);
  int GetPolRegion(int32_t polId, std::vector<std::vector<_FPOINT>>& out, bool reverse);
  int WidenByItem(int32_t kind, int32_t id, _FRECT& rect, int32_t& counter) const;
  int WidenByUnion(int32_t memberKind, int32_t unionId, _FRECT& rect, int32_t& counter) const;
  int32_t GetExtent(int32_t kind, bool onlyMarked, int32_t counter, _FRECT& rect) const;
  using CoordInfo::GetExtent;

  // ---- mesh cells ----
  int32_t GetMeshColumns() const { return m_meshCols; }
  int32_t GetMeshRows() const { return m_meshRows; }
  void SetMeshGrid(int32_t columns, int32_t rows);
  VltMeshCell* GetMeshCell(int32_t index) const;
  VltItemStore<VltMeshCell>& MeshCells() { return m_meshCells; }
  int MeshCellFromPoint(const _FPOINT& p, int32_t& column, int32_t& row) const;
  int MeshCellOfPoint(const _FPOINT& p, int32_t& column, int32_t& row, const _FRECT& extent) const;
  int MeshCellExtent(const VltMeshCell& cell, _FRECT& out) const;
  int MeshCellCenter(const VltMeshCell& cell, _FPOINT& out, const _FRECT& extent) const;
  int32_t FindMeshCell(int32_t column, int32_t row) const;
  int32_t AddMeshCell(const VltMeshCell* cell = nullptr);
  void SortMeshCells();
  int32_t PackMeshCells(KwProgress* progress = nullptr);

  // ---- polygon hit tests ----
  int32_t HitPol(const _FPOINT& p, int32_t start, int32_t flags);
  int32_t HitPolTree(const _FPOINT& p, int32_t polId, int32_t flags);
  int32_t HitPolTreeMasked(const _FPOINT& p, int32_t polId, int32_t flags, const uint8_t* mask);
  // The innermost polygon of a subtree holding the point (a hole answers its negated id
  // unless the flags hold 0x8000); the marked form descends only into children whose byte
  // in the buffer is set.
  int32_t HitPolSubtree(const _FPOINT& p, int32_t polId, int32_t flags) { return HitPolTree(p, polId, flags); }
  int32_t HitPolTreeMarked(const _FPOINT& p, int32_t polId, int32_t flags, const uint8_t* marks) {
    return HitPolTreeMasked(p, polId, flags, marks);
  }
  int HitPolBox(const _FPOINT& p, int32_t polId, int32_t flags);
  int HitPolRingsNudged(const _FPOINT& p, const int32_t* arcs, int32_t count, int32_t flags);
  int HitPolRings(const _FPOINT& p, const int32_t* arcs, int32_t count, int32_t flags);

  // ---- render style lookups ----
  const RenderParams* GetRenderParams(int32_t kind) const;
  int GetRenderKeyFields(int32_t kind, int32_t out[4]) const;

  // ---- picking and nearest search (tolerance: tx, ty and a tie margin in z) ----
  int PickItems(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, std::vector<_ITEMIDEx>& out, bool round,
                bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked, double scale);
  int PickItemIds(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, std::vector<_ITEMID>& out, bool round,
                  bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked, double scale,
                  _FPOINT* firstPoint = nullptr, double* firstDistance = nullptr);
  int PickItem(const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance, int32_t& arcId, int32_t& index, bool round,
               bool useExclusion, bool useVertexExclusion, int32_t headFilter, bool onlyMarked,
               _FPOINT* firstPoint = nullptr, double* firstDistance = nullptr);
  // PickItem over the listed arcs only (ascending ids), for callers that keep their own
  // index of arc boxes.
  int PickItemAmong(const std::vector<int32_t>& arcs, const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance,
                    int32_t& arcId, int32_t& index, bool round, bool useExclusion, bool useVertexExclusion,
                    bool onlyMarked, _FPOINT* firstPoint = nullptr, double* firstDistance = nullptr);
  void SetPickExclusion(int32_t mode, int32_t arcId, int32_t vertex, int32_t nodeId);
  void SetPickVertex(int32_t arcId, int32_t vertex);
  int IsPickExcluded(int32_t arcId, int32_t vertex, int32_t test) const;
  int IsPickVertexExcluded(int32_t arcId, int32_t vertex, int32_t test) const;
  int IsPickExcludedVertex(int32_t arcId, int32_t vertex, int32_t form) const {
    return IsPickVertexExcluded(arcId, vertex, form);
  }
  // Live (optionally marked) arcs whose box meets cell (k, l) of an n by n grid over the
  // frame's extent; cells -1 and n reach to infinity; n <= 1 gives every such arc.
  int32_t CollectArcsInCell(int32_t k, int32_t l, int32_t n, std::vector<int32_t>& out, bool onlyMarked) const;
  int32_t NearestNode(const _FPOINT& q, double tx, double ty, bool round, bool onlyMarked, double* distance = nullptr);
  int32_t NearestPnt(const _FPOINT& q, double tx, double ty, bool round, bool onlyMarked, double* distance = nullptr);
  int32_t PickNodes(const _FPOINT& q, double tx, double ty, KwIntArray& out, bool round, bool onlyMarked,
                    double* distance, double scale);
  int32_t PickPntsInRect(const _FPOINT& q, double tx, double ty, KwIntArray& out, bool round, bool onlyMarked,
                         double* distance, double scale);
  int32_t PickArcsBySegment(const _FPOINT& q, int32_t options, double tx, double ty, KwIntArray& arcs,
                            std::vector<double>& distances, std::vector<_FPOINT>& points);
  int32_t ListArcsInTile(int32_t column, int32_t row, int32_t n, int32_t* out, bool onlyMarked) const;
  // The axis factor at q for the length tx: ground length along y over that along x.
  double PickAxisFactor(const _FPOINT& q, double tx);

  // ---- the view's hit list: items of one kind (1-5) near q, as the display shows them ----
  // The list's count, or 0 when the kind is not shown or a polygon search finds no polygons.
  // Without a mode the project's display mode applies (none without a project).
  int32_t FindNearest(const _FPOINT& q, int32_t kind, VltHitSink& hits, uint32_t options, double scale,
                      const DispModeBlock* mode = nullptr);
  int32_t FindNearestSimple(const _FPOINT& q, int32_t kind, VltHitSink& hits);
  // The same searches for a point and a tolerance given in the system of the owner project's
  // current layer: when this layer's system differs (kind, or zone), the point goes into this
  // layer's system, the tolerance through ground metres, and the hits come back in the current
  // system. Every hit is kept (options 0x10000000; points also 0x08).
  int32_t FindNearestInCurrentSystem(const _FPOINT& q, int32_t kind, VltHitSink& hits, uint32_t options,
                                     double scale);
  int32_t FindPolygonsInCurrentSystem(const _FPOINT& q, VltHitSink& hits);
  // True when the inquiry passes over this layer's items of the kind: the layer's NoAttrInq
  // flag, or the kind's table with its integer key "AttrInq" at 0 (an absent key is 1).
  bool IsExcludedFromInquiry(int32_t kind) const;

  // ---- snapping ----
  int32_t FindSnapPoint(uint32_t kinds, const _FPOINT& q, double tx, double ty, bool round, _FPOINT* outPoint,
                        double* outDistance, _ITEMID* exclusion, double scale);

  // ---- related-item selection ----
  int32_t SelectRelated(uint32_t mask, int32_t code, const double* tolerance, int32_t add, int32_t sync);
  int32_t SelectRelated(uint32_t mask, int32_t code, int32_t add, int32_t sync) {
    return SelectRelated(mask, code, nullptr, add, sync);
  }

  // ---- attribute display ----
  int32_t SelectAttrFields(int32_t kind, AttrFieldSlots& slots, int32_t* list, int32_t room, int32_t filter,
                           const uint8_t* choice, int32_t context, int32_t level);
  int HtmlAttrTable(int32_t id, const _FPOINT& at, bool showId, bool showXY, bool showZ, const double* area,
                    const double* length, VltDb* db, const int32_t* fields, int32_t* outFlags,
                    const char16_t* separator, int32_t context, KwString& out);
  int MeshCellAttrText(int32_t cellId, const _FPOINT& at, bool showId, bool showXY, const int32_t* fields,
                       int32_t* outFlags, const char16_t* separator, KwString& out);
  KwString& FormatCoord(KwString& out, const _FPOINT& p, int32_t kind, int32_t decimals, int32_t unit, bool trim);
  KwString& FormatZ(KwString& out, double z, int32_t unit, bool trim);

  // ---- maintenance ----
  void FixupItems(int32_t flags);
  void UpdateArc(int32_t arcId, bool withNeighbours);
  // ---- undo hooks (VltLayerUndo.cpp) ----
  // Report an item's state to the owner project's undo store before it changes, or an
  // item just made; 1 when the store recorded it. A layer without an owner, or with undo
  // recording off, records nothing.
  int UndoSaveNode(int32_t id);
  int UndoSaveArc(int32_t id);
  int UndoSavePnt(int32_t id);
  int UndoSaveNrmPnt(int32_t id);
  int UndoSavePol(int32_t polId);
  int UndoSaveUnion(int32_t memberKind, int32_t unionId);
  int UndoSaveDbRecord(int32_t itemKind, int32_t record, const std::vector<int32_t>* fields = nullptr);
  int UndoAddedNode(int32_t id);
  int UndoAddedArc(int32_t id);
  int UndoAddedNrmPnt(int32_t id);
  int UndoAddedUnion(int32_t memberKind, int32_t unionId);
  // What the attribute tables ask of their layer for group edits and record touches.
  void StampItem(int32_t kind, int32_t id) override;
  bool IsFileLinkedOrWordC() override;
  int32_t GetUndoRecording() const { return m_undoRecording; }
  void SetUndoRecording(int32_t on) { m_undoRecording = on; }

  // ---- bulk edits (VltLayerBulkEdit.cpp) ----
  // Kind bits of DeleteMarked; 0 deletes the marked arcs and points instead.
  static constexpr int32_t kVltDeleteArcs = 0x100, kVltDeletePols = 0x400, kVltDeletePnts = 0x800,
                           kVltDeleteNrmPnts = 0x2000;
  // Deletes every live item of the kinds whose bits are set, marked or not; the number of
  // deletions that succeeded.
  int32_t DeleteMarked(int32_t kindBits);
  // Delete the live marked arcs (points) and clear their marks, also where the deletion
  // failed; the ids deleted are appended to the list when one is given.
  int32_t DeleteMarkedArcs(KwIntArray* deletedIds = nullptr);
  int32_t DeleteMarkedPnts(KwIntArray* deletedIds = nullptr);
  // Adds a copy of another layer's live arc with new end nodes, carries the arc's and the
  // end nodes' cells over by field name and clones its curve; the new arc id, 0 on failure.
  int32_t CopyArcWithNodes(VltLayer* source, int32_t sourceArcId);
  // Carries a live source node's cells into this layer's node record by field name; the
  // node id given, 0 when the source node is not live.
  int32_t CopyNodeFrom(int32_t nodeId, VltLayer* source, int32_t sourceNodeId);

  // ---- operations the topology library supplies ----
  int DeletePol(int32_t polId);
  int LinkArcsToPols(bool keep);
  int ChainArcRing(const KwIntArray& set, KwIntArray& chain);
  int PolRegionFromParts(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& chain);
  bool PolLabelPoint(int32_t polId, _FPOINT& out, int32_t a, int32_t b);
  // A closed chain of arcs whose use count is 1, joined at their end nodes, as signed
  // arc ids in walking order; 1 when one closes, else 0 (the ring is then empty).
  int TraceArcRing(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& ring) const;

  // ---- item creation, deletion, joining, node building and the topology check ----
  // (defined by the topology library)
  int32_t AddNode(uint8_t state, int32_t arcSlots, const _FPOINT* position, int32_t templateRecord);
  int32_t AddArcRecord(uint8_t state, int32_t pointSlots, int32_t startNode, int32_t endNode, int32_t templateRecord);
  int32_t AddPnt(uint8_t state, const _FPOINT* position, int32_t templateRecord);
  int32_t AddNrmPnt(const _FPOINT* position, const _FPOINT* reference);
  int MovePnt(int32_t id, const _FPOINT* position);
  int DeletePnt(int32_t id);
  int DeleteNrmPnt(int32_t id);
  int32_t AddArc(const _FPOINT* points, int32_t count, int32_t templateRecord);
  int32_t AddArcFromArray(const KwPointArray& points, int32_t templateRecord);
  void DetachArcFromNode(int32_t node, int32_t signedArcId);
  int DeleteArc(int32_t id);
  int32_t JoinArcsAtNode(int32_t nodeId, int32_t mode, int32_t removeFromPolygons, const KwIntArray* compareFields,
                         const KwIntArray* concatFields);
  int32_t JoinArcsAtNodes(int32_t onlyMarkedArcs, int32_t onlyMarkedNodes, const KwPointArray* region, int32_t mode,
                          int32_t removeFromPolygons, const KwIntArray* compareFields, const KwIntArray* concatFields,
                          KwProgress* progress);
  int32_t MergeNodes(int32_t keepNode, int32_t dropNode, int32_t join, int32_t joinMode);
  int CheckArcs(int32_t flags, ArcCheckStats* stats, KwProgress* progress);
  int BuildNodes(int32_t flags, KwProgress* progress);
  int GetArcCP(int32_t arcId, const _FPOINT& position);
  int RefreshArcCP(int32_t arcId);
  // Moves a set label point back onto its arc (1 when it lies there now).
  int SnapArcCP(int32_t arcId) { return RefreshArcCP(arcId); }
  // The arc's bounds; with polygons also its label point and, for each live side polygon,
  // its bounds, stamp and (when placed automatically and moved) its label point.
  int RefreshArc(int32_t arcId, bool withPols);
  // Signed area of the ring a signed arc list walks (each arc without its last point);
  // degree layers measured on the transverse Mercator plane. 0 when an id names no live arc.
  int ArcRingArea(const int32_t* arcs, int32_t count, double& area) { return GetRingAreaEx(arcs, count, area, 0); }
  // Planar signed area of that ring (ids naming no live arc are left out).
  double PolListArea(const int32_t* arcs, int32_t count) const;
  // The live control points (normal points), grid-line points replaced by their crossings.
  intptr_t GetControlPoints(KwArray<_BPOS>& out) const;

  // ---- control points and layer transforms ----
  // Flags: the fit's own (1 weights, 2 and 4 Helmert variants), 0x10 turn angle fields,
  // 0x1000 target positions taken as given even for a paper target.
  int CollectControlPoints(KwArray<_BPOS>& out) const;
  int TransformByControlPoints(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                               KwTransform2D* fitOut, KwProgress* progress);
  int TransformHelmert(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                       KwTransform2D* fitOut, KwProgress* progress);
  int TransformAffine2(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags,
                       KwTransform2D* fitOut, KwProgress* progress) {
    return TransformHelmert(pairs, targetParam, flags, fitOut, progress);
  }
  int TransformQuad(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, KwProgress* progress);
  int TransformShift(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, int flags, KwProgress* progress);
  // Rubber sheet: a piecewise-affine map over the Delaunay triangles of the live control
  // points (and four corners around the layer placed by a global fit) takes every source
  // exactly onto its target. Flag 1 turns the rotation-angle fields. Fewer than four
  // pairs fall back to TransformByControlPoints (usedTin gets 0, else 1). 1 when done; 0
  // after a cancel or when no triangle could be built, the layer then left as it was.
  int TransformTin(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, KwProgress* progress,
                   int* usedTin, int flags);
  using CoordInfo::SetCoordParam;
  int SetCoordParam(const CoordInfoData* param);

  // ---- arc editing ----
  int RemoveDupArcPoints(int32_t arcId);
  int ReverseArc(int32_t arcId);
  // Flags: 4 three-dimensional, 8 (with 4) arc ends in x and y only.
  int MoveNode(int32_t nodeId, const _FPOINT* position, int32_t flags);
  // Flags: 1 refresh side polygons, 2 keep the inserted point's z, 4 extend polygon
  // boundary lists, 8 split at a neighbouring vertex the inserted point falls on.
  // The new node's id, 0 refused (nothing changed).
  int32_t SplitArc(int32_t arcId, int32_t vertex, const _FPOINT* insertPoint, int32_t* newArcOut, uint32_t flags);
  int32_t MoveArcVertex(int32_t arcId, int32_t vertex, const _FPOINT* insertPoint, int32_t* newArcOut,
                        uint32_t flags) {
    return SplitArc(arcId, vertex, insertPoint, newArcOut, flags);
  }

  // ---- node snapping (model/topology/VltLayerSnapNodes.cpp) ----
  // Option word: mode in bits 0xF (0 dangling ends to dangling ends, 1 any node to any node,
  // 2 to nodes, else arc vertices or segment points, 3 as 2 with vertices only); 0x10 moves
  // dangling ends only; 0x100 a target must carry a marked arc; 0x1000 no join after a
  // merge; 0x2000 bridge the gap by a new arc; 0x4000 leave the node's whole own arc out
  // of the line search; 0x8000 weigh pairs by the alignment of their ends; 0x10000 only
  // targets ahead of the end; 0x20000 move without merging; 0x40000 both to the midpoint.
  // Distance in metres (0: the point tolerance). Selection: 1 moves marked nodes only; 2
  // with 1 also takes only marked targets. The number of snaps.
  int32_t SnapNodes(int32_t options, double distance, int32_t keepEnd, int32_t selection, KwProgress* progress) {
    return SnapNodesEx(options, distance, keepEnd, selection, progress);
  }
  int32_t SnapNodesEx(int32_t options, double distance, int32_t keepEnd, int32_t selection, KwProgress* progress);
  // True when a two-point arc joins the nodes, or one of them has at most two arcs and a
  // two-point arc from each reaches a common third node.
  bool NodesShareShortArc(int32_t a, int32_t b) const;
  // The nearest crossing ahead of the end point p (coming from b) of the line b -> p with a
  // segment near p (inside the ellipse of half-extents tx, ty); exclusion: 1 the arc end of
  // SetPickExclusion, 2 the vertex of SetPickVertex. 1 when found.
  int FindExtensionHit(const _FPOINT& p, const _FPOINT& b, double tx, double ty, int32_t& arcId, int32_t& segment,
                       _FPOINT& point, double& distance, int32_t exclusion, bool onlyMarked);

  // ---- arc crossing and clean-up (model/topology/VltLayerCrossings.cpp) ----
  // Counting steps return their count, or its complement when the progress object cancels.
  int32_t RemoveDegenerateArcs(bool markedOnly, bool markOnly, KwProgress* progress);
  // Options: 1 marked arcs only; 2 of a duplicate pair keep the marked arc.
  int32_t RemoveBadArcs(int32_t options, bool markOnly, KwProgress* progress);
  // The first vertex (1) or segment point (2) of the listed arcs inside the box around p
  // that is not excluded and not at p itself; 0 when none.
  int FindSnapTarget(const _FPOINT& p, double tx, double ty, int32_t& arcId, int32_t& index, _FPOINT& point,
                     const std::vector<int32_t>& arcs);
  int32_t SnapArcVertices(bool markedOnly, double factor, KwProgress* progress);
  // Options: 1 collinear overlaps, 2 crossings, 4 mark only, 0x10 (with 4) no error mark,
  // 0x20 mark new nodes with kVltFlagCrossNode. -1 when arcs were split or nodes merged,
  // else the number of segment pairs that met (mark mode) or 0.
  int32_t IntersectArcs(int32_t a, int32_t b, int32_t options, KwPointArray* points);
  // Options: 1 and 2 as IntersectArcs, 4 mark only, 8 snap vertices first. Selection: 1 or
  // 2 marked arcs only (1 also for the second arc of a pair), 2 pairs every arc with every
  // arc, 4 keeps the marked arc of a duplicate pair, 0x1000 no pairs of an arc with itself.
  // 1 when the pass ran (count: the changes), 0 when cancelled.
  int SplitArcsAtCrossings(int32_t options, int32_t selection, int32_t* count, KwProgress* progress);
  int CleanTopology(int32_t options, int32_t selection, int32_t* count, KwProgress* progress) {
    return SplitArcsAtCrossings(options, selection, count, progress);
  }
  int32_t RemoveDuplicateArcs(int32_t options, bool markOnly, KwProgress* progress) {
    return RemoveBadArcs(options, markOnly, progress);
  }
  // Douglas-Peucker simplification of every arc within the tolerance (the mode is kept for
  // callers; every mode simplifies).
  int SimplifyLines(int32_t mode, double tolerance, KwProgress* progress) {
    (void)mode;
    return FitArcCurves(4, tolerance, 0, 0, 0, progress);
  }

  // ---- shape steps for traced line work (model/topology/VltLayerTraceShape.cpp) ----
  // Distances are in the layer's coordinate units. Deletes arc `arcId` when it has at most
  // d points and is shorter than d, with every such arc reachable through its end nodes;
  // the nodes reached are retired (state 0) and listed once each.
  void CollectShortArcCluster(int32_t arcId, std::vector<int32_t>& nodes, double d);
  // Each cluster of short arcs becomes one node at the mean of its nodes, carrying the
  // longer arcs that met them (the integer mean when every position is a whole number).
  // True when a cluster was collapsed.
  bool CollapseShortArcs(double d);
  // Every three-arc node: moved onto its through line (AlignTJunction) or, when that does
  // not apply and `fallback` is 1, centred among its near neighbours within d / 2.
  void SquareTJunctions(double d, int32_t fallback);
  bool AlignTJunction(int32_t nodeId, double d);
  bool CentreThreeWayNode(int32_t nodeId, double d);
  // Short segments between two nearly perpendicular segments become their corner.
  void SquareArcCorners(double d);
  void FixJunctions(double d, int32_t fallback) { SquareTJunctions(d, fallback); }
  void SquareCorners(double d) { SquareArcCorners(d); }

  // ---- layer geometry utilities (model/topology/VltLayerGeomUtil.cpp) ----
  // Deletes every live point item at the position of an earlier one; 0.
  int RemoveDuplicatePoints();
  int DeleteDuplicatePnts() { return RemoveDuplicatePoints(); }
  // Mode -1 decides the side by the data, otherwise mode AND 1: 0 moves western longitudes
  // east, 1 eastern ones west. The number of coordinates changed.
  int32_t UnwrapLongitudes(int32_t mode);
  // Polygons get the record of their first boundary arc; the number given a record.
  int32_t PolDbFromArcs();

  // ---- frame arcs ----
  int32_t AddFrameArcs(int32_t ignored);
  int32_t GetOrCreateNodeAt(const _FPOINT& position);
  int ConnectNodes(const KwIntArray& nodeIds, int32_t templateRecord);

  // ---- polygons from closed arcs and polygon records ----
  // Options: 1 and 2 label mode, 0x1000 no sliver test, 0x80000000 TM keeps the arc id.
  int32_t BuildPolygons(bool markedOnly, uint32_t options, KwProgress* progress);
  int32_t BuildPolygonsDefault(bool markedOnly, KwProgress* progress) { return BuildPolygons(markedOnly, 1, progress); }
  // Option 1: slivers make no polygon.
  int32_t AddPolsFromClosedArcs(const std::vector<int32_t>& arcs, uint32_t options);
  // Parent -1: in no child list; 0: top level. 0 when nothing was added.
  int32_t AddPol(const int32_t* arcs, int32_t count, int32_t templateRecord, int32_t parentId);
  int32_t AddTracedPol(const std::vector<int32_t>& ring, int32_t templateRecord);
  // One closed ring through an unordered list of signed arc ids (only the first arc may run
  // against its sign), oriented positive; 1 and the ring, or 0.
  int TraceRingFromArcs(const KwIntArray& arcs, KwIntArray& ring);
  int TraceRingFromArcCounts(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& ring);
  int MakeAllPolLabelPoints(std::vector<_FPOINT>& out, KwProgress* progress);

  // ---- polygon rebuild around a set of arcs ----
  int32_t BuildPolsFromArcSet(const std::vector<int32_t>& arcs);
  int32_t RebuildPolsAroundArcs(const std::vector<int32_t>& arcs);
  int32_t MakePolygonsFromArcs(const std::vector<int32_t>& arcs) { return RebuildPolsAroundArcs(arcs); }

  // ---- polygon building from the arc network (defined by the topology library) ----
  // Arc order at nodes and ring tracing (result codes 1 ring, 2 degenerate closed arc, 3
  // dead end, 4 broken, 5 arc met twice), the polygon tree, the rebuild of all polygons,
  // and the copy of the marked items. Rebuilds return 0 when cancelled.
  int32_t NextArcAtNode(int32_t nodeId, int32_t entry, bool markedOnly);
  int32_t TraceRing(int32_t start, int32_t startNode, bool markedOnly, std::vector<int32_t>& ring,
                    struct VltRingWalk* scratch = nullptr);
  int32_t TraceRingInSet(int32_t start, int32_t startNode, const std::vector<uint8_t>& arcSet,
                         std::vector<int32_t>& ring);
  bool TracedRingArea(const int32_t* ring, int32_t n, double& area) const;
  void InsertPolInTree(int32_t polId, int32_t parentId, const std::vector<_FPOINT>& interior,
                       struct PolTreeBuild& build);
  // Inserts every live polygon, in id order, into an empty tree (interior points indexed
  // by polygon id); false when the progress object cancelled.
  bool NestPolsByInsertion(const std::vector<_FPOINT>& interior, KwProgress* progress, uint32_t mask);
  void NestPol(int32_t polId, int32_t parentId, std::vector<int32_t>& adopted);
  bool PolInsidePol(int32_t a, int32_t b);
  int RebuildPolTree(std::vector<_FPOINT>* interior, KwProgress* progress);
  int RebuildPolTreeDefault(KwProgress* progress) { return RebuildPolTree(nullptr, progress); }
  int BuildPolNesting(KwProgress* progress) { return RebuildPolTree(nullptr, progress); }
  bool UnnestPol(int32_t polId);
  int MakePolLabels(bool markedOnly, struct MakePolStats* stats, uint32_t options, KwProgress* progress);
  int MakePolLabelsDefault(bool markedOnly, struct MakePolStats* stats, KwProgress* progress);
  // emptyCopyOptions: 0x8000 keeps the name without the copy suffix.
  std::unique_ptr<VltLayer> DupSelected(int32_t emptyCopyOptions = 0);

  // ---- merging another layer into this one ----
  // Appends every live item of `source` (same coordinate system; nothing is converted),
  // renumbering the references between the appended items and carrying their records by
  // field name or position. `options` chooses the kinds and the record rules (-1: all
  // but 0x80000000); `options2`: 1 keep the polygon nesting, 2 match fields by name and
  // type, 4 leave this layer's frame alone. 1 when done; 0 without a source, when room
  // cannot be had, or on a cancel (what was appended stays, with its references
  // renumbered, so the layer remains consistent).
  int Merge(VltLayer* source, int32_t options, KwProgress* progress) {
    return MergeLayer(source, options, 0, progress);
  }
  int MergeLayer(VltLayer* source, int32_t options, int32_t options2, KwProgress* progress);
  // The index of the field "@LayerTitle" in the table of an item kind, appended and filled
  // with this layer's name in every record when missing; -1 without a table.
  int AddLayerTitleField(int32_t kind);
  // Longitude and latitude in degrees for every coordinate of a plane rectangular or UTM
  // layer, which then takes the target descriptor; 0 (nothing changed) for other layers.
  int ConvertCoordSys(const CoordInfoData& target);
  // ConvertCoordSys to this layer's own descriptor re-expressed in degrees.
  int ConvertToDegrees();
  // Reduces mesh cells of one column and row to the first (cells sorted by row and column).
  int32_t RemoveDuplicateMeshCells(KwProgress* progress);

  // ---- lengths and areas ----
  double GetArcMapLength(int32_t arcId) const;
  int GetArcLength(int32_t arcId, double& length, KwDoubleList* segments = nullptr);
  int GetPolPerimeter(int32_t polId, double& perimeter);
  double GetRingArea(const int32_t* arcs, int32_t count, int32_t mode) const;
  int GetRingAreaEx(const int32_t* arcs, int32_t count, double& area, int32_t mode);
  double GetPolArea(int32_t polId, bool subtract, int32_t mode) const;
  int GetPolGroundArea(int32_t polId, double& area, bool subtract, int32_t mode);

  // ---- unions ----
  int32_t FindUnionOfMember(int32_t memberKind, int32_t itemId, int32_t* isPilot) const;
  int32_t GetUnionMembers(int32_t memberKind, int32_t unionId, KwIntArray& out) const;
  int32_t GetUnionMemberVector(int32_t memberKind, int32_t unionId, std::vector<int32_t>& out) const;
  int32_t AddUnion(int32_t memberKind, uint8_t state, int32_t n, const int32_t* members);
  int32_t AddUnionFromArray(int32_t memberKind, const KwIntArray& members, int32_t reserved);
  int SetUnionPilot(int32_t memberKind, int32_t unionId, int32_t value, bool byPosition);
  void DeleteAllUnions(int32_t memberKind);
  void PurgeUnionMembers(int32_t memberKind, bool compact);
  int RemapUnionMembers(int32_t memberKind, const KwIntArray& map);
  int32_t GroupArcsByConnection(std::vector<int32_t>& arcs, std::vector<std::vector<int32_t>>& groups) const;
  int32_t GroupPolsByConnection(std::vector<int32_t>& pols, std::vector<std::vector<int32_t>>& groups) const;

  // ---- packing and reordering ----
  int PackItems();
  int ReorderNodes(int32_t first, int32_t last, const int32_t* order);
  int ReorderArcs(int32_t first, int32_t last, const int32_t* order);
  int ReorderPols(int32_t first, int32_t last, const int32_t* order);
  int ReorderPnts(int32_t first, int32_t last, const int32_t* order);
  int ReorderUnions(int32_t memberKind, int32_t first, int32_t last, const int32_t* order);
  int ReorderItems(int32_t kind, int32_t id, int32_t target);
  int MovePolInSiblings(int32_t a, int32_t b);
  int ReorderItemRange(int32_t kind, int32_t first, int32_t last, const int32_t* order) override;

  // ---- route search ----
  // Cost of travelling a signed arc, replacing the table costs; nonzero when obtained.
  using RouteCostFn = int (*)(void* user, VltLayer* layer, int32_t signedArc, double* cost);
  bool FindRouteEx(int32_t from, int32_t to, KwIntArray& nodes, double* cost, int32_t costField, int32_t costMode,
                   int32_t arcFilter, int32_t nodeFilter, int32_t oneWay, double costLimit, double nodePenalty,
                   int32_t reserved, RouteCostFn callback, void* user, KwProgress* progress);
  bool FindRoute(int32_t from, int32_t to, KwIntArray& nodes, double* cost, int32_t costField, int32_t costMode,
                 int32_t arcFilter, int32_t nodeFilter, int32_t oneWay, double costLimit, RouteCostFn callback,
                 void* user, KwProgress* progress);
  int NodePathToArcs(const KwIntArray& nodes, KwIntArray& arcs, int32_t arcFilter);

  // ---- arc label positions, unions from attribute keys, curve fitting ----
  // Angle types: 1 direction in [0, 2pi), 2 direction in [-pi, pi], else an unoriented
  // line in [-pi/2, pi/2]; segment directions are scaled by the grid scale first.
  int GetArcLabelPos(int32_t arcId, _FPOINT* point, int32_t* segment, double* angle, int32_t angleType);
  int GetArcLabelAngle(int32_t arcId, double* angle, int32_t angleType);
  int ArcMidPoint(int32_t arcId, _FPOINT* point, int32_t* segment, double* angle, int32_t angleType);
  // 1-based index of the segment nearest the arc's stored label point, 0 when none.
  int ArcLabelSegment(const VltArc& arc) const;
  // The painter's label-segment table for one drawing (not owned; LabelSegTableSize int32
  // values): first value = arc count: value i is arc i's segment; arc count + 999: the
  // second value is every arc's segment; arc count + 1999: after two int32 values one
  // double angle per arc.
  const int32_t* LabelSegTable = nullptr;
  int32_t LabelSegTableSize = 0;
  int BuildUnionsByKeys(int32_t options, const KwIntArray& keyFields, bool skipSingle, const KwIntArray& valueFields,
                        int32_t apportionMode, int32_t weightField, KwProgress* progress);
  // Operations: 0 fillet, 1 hull, 2 hull then fillet, 3 drop short segments, 4 simplify,
  // 5 drop short segments and delete a collapsed arc; curve kind 1 keeps the spline.
  int FitArcCurve(int32_t arcId, int32_t operation, double tolerance, double angleGuard, int32_t curveKind);
  int FitArcCurves(int32_t operation, double tolerance, double angleGuard, int32_t curveKind, int32_t options,
                   KwProgress* progress);
  int FitArcCurveSimple(int32_t arcId, int32_t operation, double tolerance, int32_t curveKind);

  // ---- the binary layer file (VltLayerNav.cpp) ----
  // Write options: items, databases, image, arc curves (with items), base sections.
  static constexpr int32_t kNavItems = 0x01, kNavDbs = 0x02, kNavImage = 0x04, kNavCurves = 0x08,
                           kNavBaseSections = 0x10;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int ReadNav(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  int WriteNav(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  // ---- the older binary layer layouts, read only (VltLayerNavOld.cpp) ----
  // Each tries its own layout and hands a file it does not recognise to the next older one.
  int ReadNavV6(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  int ReadNavOld(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  int ReadNavOldest(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  // A layer body inside an older project file: the old layout, else the oldest.
  int ReadOldBody(CFile& file, int32_t* error, KwProgress* progress, int32_t options);
  // Record converters of the older layouts; positions go through the layer's grid (the
  // normal-point converter takes them as plain numbers without a layer).
  static void ConvertOldNode(const uint8_t* rec, VltNode& out, const VltLayer& layer);
  static void ConvertOldArc(const uint8_t* rec, VltArc& out, const VltLayer& layer, bool withLabel);
  static void ConvertOldPol(const uint8_t* rec, VltPol& out, const VltLayer& layer, bool withLabel);
  static void ConvertOldPnt(const uint8_t* rec, VltPnt& out, const VltLayer& layer);
  static void ConvertOldNrmPnt(const uint8_t* rec, VltNrmPnt& out, const VltLayer* layer);
  // The title-kept byte of a table of the oldest layout: files written before the byte
  // was kept reliably count a title beyond a default title as kept.
  static uint8_t OldestDbTitleKept(const KwString& title, uint8_t kept, int32_t version);
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  bool SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                  KwProgress* progress) override;
  int LoadPath(const KwString& path, int32_t options, int32_t* error);
  int ReadInfoOnly(CFile& file, int32_t reserved, int32_t* error);
  bool LoadLinked(int32_t ignored, KwProgress* progress) override;
  // While set, writing a body never saves the background image to its own file: a
  // modified image is embedded instead (duplication writes no user file).
  void SetNoImageSave(bool on) { m_noImageSave = on; }
  std::unique_ptr<VltLayerImage> TakeImage() { return std::move(m_image); }
  void PutImage(std::unique_ptr<VltLayerImage> image) { m_image = std::move(image); }

  // ---- duplication (VltLayerDup.cpp) ----
  // Option word: mode in bits 0x3 (0 empty, 1 and 3 full, 2 marked items), 0x100 carry
  // polygon labels (mode 2), 0x1000 keep ids, 0x2000 no background image, 0x8000 no suffix.
  std::unique_ptr<VltLayer> Dup(int32_t options);
  std::unique_ptr<VltLayer> DupVia(int32_t options, CFile* file);

  // ---- the XML form (VltLayerXml.cpp) ----
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndChild(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  int PlaceXmlItem(int32_t kind, int32_t id, struct VltLayerXmlItem& item);
  int32_t ReadXmlItem(const COXParserElement* element, int32_t kind);
  void PlaceParkedXmlItems();
  // What saving in the XML form would lose by putting positions on the layer's integer
  // grid: vertices that fall onto the one before them, arcs left with fewer than two
  // distinct points (the reader drops them) and nodes that fall onto another node.
  struct XmlGridLosses {
    int64_t vertices = 0;
    int64_t arcs = 0;
    int64_t nodes = 0;
    bool Empty() const { return vertices == 0 && arcs == 0 && nodes == 0; }
  };
  XmlGridLosses CountXmlGridLosses() const;
  // The warning for a save in the XML form that would lose something, empty when none.
  KwString XmlGridLossText() const;
  // Warnings of the last save (what the chosen form could not carry).
  const std::vector<KwString>& GetSaveWarnings() const { return m_saveWarnings; }

  // References to items the layer does not have (out of range, deleted, arcs without
  // points) are dropped: from lists, or set to 0. A polygon left without boundary arcs is
  // deleted, a child whose parent is gone moves to the top level, and every live polygon
  // is named once as a child of its parent. Readers call it so that what they accept is
  // always written back whole. Returns the number of references dropped.
  int32_t DropDanglingRefs();
  // References the last read dropped (see DropDanglingRefs).
  int32_t GetDroppedRefCount() const { return m_droppedRefs; }

  // ---- layer settings (stored by the layer file) ----
  int32_t PolType = 0;
  int32_t PolCPosType = 1;
  int32_t PolFillLevel = 0;
  int32_t NoTextAlign = 0;
  int32_t TextInScreen = 0;
  int32_t NoAttrInq = 0;
  int32_t OptionWord = 0;
  int32_t NoQDisp = 0;
  int32_t NoQDispBk = 0;
  // Link words and the further link values the layer file keeps.
  int32_t LinkWordA = 0;
  int32_t LinkWordB = 0;
  int32_t LinkWordC = 0;
  // Bytes 16..63 of the link block: four 32-bit, one 16-byte and two 64-bit link values.
  std::array<uint8_t, 48> LinkValues{};
  // Pick-exclusion state of the hit lists.
  std::array<int32_t, 4> PickExclusion{};
  // Arc, vertex and node set by SetPickVertex.
  std::array<int32_t, 3> PickVertex{};
  int32_t GetFlagWord() const { return PolType; }

 private:
  template <class T>
  static T* Slot(const VltItemStore<T>& s, int32_t id, bool any) {
    if (!s.Items || id < 0 || id >= s.Capacity) return nullptr;
    if (any) return &s.Items[id];
    if (id > s.Count || !s.Items[id].IsLive()) return nullptr;
    return &s.Items[id];
  }
  template <class T>
  int ReserveStore(VltItemStore<T>& s, int32_t n, int32_t dbKind);
  template <class T>
  bool FreeStoreArray(VltItemStore<T>& s);
  bool IsPolCounted(int32_t id) const;
  bool InPool(const void* block) const;
  VltBase* OwnerProjectBase() const;
  VltLayerProjectHooks* Hooks() const;
  bool OwnerAllows(bool (VltBase::*check)(uint8_t) const, uint8_t level) const;
  int AppendPolOutline(int32_t polId, KwPointArray& out, bool reverse);
  int PickItemsIn(const std::vector<int32_t>* among, const _FPOINT& q, uint32_t flags, const _FPOINT& tolerance,
                  std::vector<_ITEMIDEx>& out, bool round, bool useExclusion, bool useVertexExclusion,
                  int32_t headFilter, bool onlyMarked, double scale);
  template <class T>
  bool MoveRange(VltItemStore<T>& s, int32_t first, int32_t last, const int32_t* order, std::vector<int32_t>& map);
  int ReorderRange(int32_t kind, int32_t first, int32_t last, const int32_t* order);
  void FollowNodeMap(const std::vector<int32_t>& map);
  void FollowArcMap(const std::vector<int32_t>& map);
  void FollowPolMap(const std::vector<int32_t>& map);
  void CarryCurves(const std::vector<int32_t>& map, int32_t first, int32_t last);
  int CompactDb(int32_t kind, const std::vector<uint8_t>& keep, int32_t count);
  void Build();

  std::array<std::unique_ptr<VltDb>, kVltKindCount> m_dbs;
  std::array<uint8_t, kVltKindCount> m_titleKept{};
  std::unique_ptr<VltLayerImage> m_image;
  VltItemStore<VltNode> m_nodes;
  VltItemStore<VltArc> m_arcs;
  VltItemStore<VltPnt> m_pnts;
  VltItemStore<VltPol> m_pols;
  std::array<VltItemStore<VltUnion>, 4> m_unions;  // by member storage index
  VltItemStore<VltNrmPnt> m_nrmPnts;
  int32_t m_meshCols = 0;
  int32_t m_meshRows = 0;
  VltItemStore<VltMeshCell> m_meshCells;
  std::array<LayerDisp, 2 * kVltKindCount> m_disp;
  LayerBkImage m_bkImage;
  std::array<KwString, kVltKindCount> m_renderNames;
  void* m_intPool = nullptr;
  size_t m_intPoolSize = 0;
  int32_t m_undoRecording = 1;
  int32_t m_packOnLoad = 1;
  ScaleDispControl m_scaleDisp;
  std::unique_ptr<ArcCurveStore> m_arcCurves;
  int32_t m_order = 0;
  std::array<std::unique_ptr<VltLayerCoverQuad>, 4> m_coverQuads;
  std::array<uint8_t, CoordInfoData::kSize> m_secondCoord{};
  std::unique_ptr<VltBase> m_pendingRender;
  bool m_noImageSave = false;
  std::shared_ptr<struct VltLayerXmlState> m_xmlState;  // while an XML element is read
  int32_t m_droppedRefs = 0;
  std::vector<KwString> m_saveWarnings;

  friend class VltLayerNavReader;
  friend class VltLayerNavWriter;
  friend class VltLayerNavOldReader;
};

// The segment intersection of two arcs of a layer (VltLayer::IntersectArcs).
int32_t IntersectArcPair(VltLayer& layer, int32_t a, int32_t b, int32_t options, KwPointArray* points);

// Signed area in square metres of a ring of (longitude, latitude) points on the Lambert
// conformal conic plane of the two standard parallels (GRS80); 0 for fewer than 3 points.
double LccRingArea(std::vector<_FPOINT>& points, double phi1, double phi2);

// Angle-sum test of a point against a ring of signed arcs of the layer: 1 when the angles
// the ring sweeps around the point add up to a full turn, 0 otherwise (or when an arc is
// missing).
int PolRingsWinding(const _FPOINT& p, const int32_t* arcs, int32_t count, const VltLayer& layer);

// Projects p onto the segment a-b when it lies in box and on the segment's line (slopes
// equal within 1e-15, or within the tolerance of both ends across the segment); t
// receives its position along the segment. 1 when p was moved onto the segment.
int SnapToSegment(const _FRECT& box, const _FPOINT& a, const _FPOINT& b, _FPOINT& p, double& t, double tolerance);

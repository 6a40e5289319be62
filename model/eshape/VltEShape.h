#pragma once
// The project's free-drawing layer: a numbered table of free-drawing elements (the id of
// an element is its place in the table and its drawing order: higher ids lie on top), an
// ordered list of named sub-layers that carry default styles and visibility, and the
// coordinate descriptor in which all element coordinates are stored. Its body is an XML
// document (VltEShapeXml.cpp) that the project stores in its binary file.
//
// Elements enter the table when the body is read or when the undo history puts one back.
// Ids are never reused while the layer lives: a deleted element leaves an empty slot.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"
#include "model/eshape/EShapeLayer.h"
#include "model/eshape/VltEShapeElm.h"

class RenderParams;
class Runtime;
class VltLayer;

// What the layer needs of the project that owns it. The project manager installs it at
// start-up (VltEShapeSetProjectHook); without it the layer has no project around it.
// Projects are named by their run-time ids.
class VltEShapeProjectHook {
 public:
  virtual ~VltEShapeProjectHook() = default;
  // The project's current layer, or null.
  virtual VltLayer* GetCurrentLayer(uint32_t projectId) = 0;
  // The project's rendering parameters of that name, or null.
  virtual RenderParams* FindRenderParamsByName(uint32_t projectId, KwStringView name) = 0;
  // The process-wide system project; 0 when there is none.
  virtual uint32_t GetSystemProjectId() = 0;
  // Records a z-order move in the project's undo history; its result (0: not recorded).
  virtual int RecordMove(uint32_t projectId, int32_t layerId, int32_t from, int32_t to) = 0;
};
void VltEShapeSetProjectHook(VltEShapeProjectHook* hook);
VltEShapeProjectHook* VltEShapeGetProjectHook();

// Registers the layer's class with the hand-off registry, so that projects make a real
// layer and read it from their files.
void VltEShapeStartup(Runtime& runtime);

class VltEShape : public VltBase, public CoordInfo {
 public:
  VltEShape();
  ~VltEShape() override;

  static VltEShape* FromId(uint32_t id);

  // ---- the base object ----
  // With an owner the layer takes the coordinates of the owner's current layer.
  void SetOwner(const VltBase* owner) override;
  // False also when the text holds no complete "VltEShape" element (another kind of data,
  // or a body cut short): the project then keeps the stored bytes as they are.
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // False when the progress object cancelled the write (the document then lacks elements).
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // ---- the element table ----
  // Room for n more ids; 0 (nothing changed) when the table cannot grow.
  int Reserve(int32_t n);
  // The highest id handed out (ids 1..count, holes included).
  int32_t GetElmCount() const { return m_count; }
  int32_t GetCapacity() const { return int32_t(m_slots.size()); }
  // The live element (present and of a type other than 0), or null.
  VltEShapeElm* GetElm(int32_t id) const;
  // The slot of any id 0 < id < capacity (beyond the count too), or null.
  std::unique_ptr<VltEShapeElm>* GetElmSlot(int32_t id);
  // Puts an element into the slot of 0 < id < capacity (raising the count to id when it
  // lies beyond); the slot's former element is deleted. 0 for an id outside.
  int PutElm(int32_t id, std::unique_ptr<VltEShapeElm> elm);
  // The first id whose slot holds an element (of any type) with that uID; 0 for none.
  int32_t FindElmByUid(uint64_t uid) const;
  // Appends the element (after its Recalc) and returns its id; 0 when the table cannot
  // grow, and the element then stays with the caller. The modified flag is left alone.
  int32_t AddElm(std::unique_ptr<VltEShapeElm>&& elm);
  // Empties the slot of 1 <= id <= count and marks the layer modified; the element is
  // handed to `taken` when given, else deleted. The count stays. 0 for an id outside.
  int DeleteElm(int32_t id, std::unique_ptr<VltEShapeElm>* taken = nullptr);
  // The live element's extent; 0 when there is none.
  int GetElmExtent(int32_t id, _FRECT* rect) const;
  // Moves an element in the drawing order; the elements between shift by one, and group
  // members and parents follow. A target below 0 or above the count is the last id, 0
  // the first. Records the move with the owner project. 1 when moved.
  int MoveElm(int32_t from, int32_t to);
  int RecordMoveUndo(int32_t from, int32_t to);

  // ---- sub-layers ----
  int32_t GetLayerCount() const { return int32_t(m_layers.size()); }
  EShapeLayer* GetLayer(int32_t index) const;
  // The first sub-layer with that id (compared unsigned), or null.
  EShapeLayer* FindLayer(int32_t id) const;
  // A new sub-layer with the defaults, that id and title; null for a null title.
  EShapeLayer* AddLayerNamed(int32_t id, const char16_t* title);
  // Appends (taking it) and marks the layer modified.
  EShapeLayer* AddLayer(std::unique_ptr<EShapeLayer> layer);
  // A sub-layer read from a body goes into the sub-layer of the same title (exactly
  // compared), or into a new one after the highest id; its styles, scale, status and keys
  // are copied, id and title stay the target's.
  EShapeLayer* MergeLayerSettings(const EShapeLayer& read);

  // ---- the owner project ----
  VltLayer* GetOwnerCurrentLayer() const;
  // The rendering parameters named after this layer, else "EShape", in the owner project
  // and then in the system project; null when none.
  RenderParams* GetRenderParams() const;
  // Takes the current layer's coordinate system (converting the stored coordinates of the
  // kinds the painter draws when the kind of system differs), recomputes every element
  // and repairs the groups.
  void AdoptOwnerCoordinates();

  // False when the layer holds nothing a project would lose without it: no live element
  // and no sub-layer beside the first.
  bool HasContent() const;

 private:
  // Appends an element read from a body and keeps the read's uID index up to date.
  void AppendRead(std::unique_ptr<VltEShapeElm> elm);
  void EndRead() { m_readUids.reset(); }

  std::vector<std::unique_ptr<VltEShapeElm>> m_slots;  // its size is the capacity; slot 0 unused
  int32_t m_count = 0;
  std::vector<std::unique_ptr<EShapeLayer>> m_layers;
  // While a body is read: the first id of each uID in the table, so that groups resolve
  // their members in time linear in the document. Any other change of the table drops it.
  std::unique_ptr<std::unordered_map<uint64_t, int32_t>> m_readUids;
  bool m_readRoot = false;  // the body's root element was read
};

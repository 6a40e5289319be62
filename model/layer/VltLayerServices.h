#pragma once
// What a layer needs of the libraries above it, and the layers' process-wide state. The
// project manager installs its hooks (current layer, undo recording, its path and
// modified state) and the raster library its image factory at start-up; until then a
// layer has no project around it and no background image can be loaded.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/base/CoordInfoData.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class VltBase;
struct DispModeBlock;
class VltLayer;
class VltLayerRenderHooks;

// The project around a layer. Every call names the project by its run-time id.
class VltLayerProjectHooks {
 public:
  virtual ~VltLayerProjectHooks() = default;
  // The project as a model object (path, modified state, access checks), or null.
  virtual VltBase* GetProjectBase(uint32_t projectId) = 0;
  virtual bool IsCurrentLayer(uint32_t projectId, uint32_t layerId) = 0;
  // The project's current layer, or null.
  virtual VltLayer* GetCurrentLayer(uint32_t /*projectId*/) { return nullptr; }
  // The block of the project's current display mode, or null.
  virtual const DispModeBlock* GetDispModeBlock(uint32_t /*projectId*/) { return nullptr; }
  // The pick aperture of the project's system environment: 1 round, otherwise square.
  virtual int32_t GetApertureMode(uint32_t /*projectId*/) { return 0; }
  // Records an item's current record in the project's undo store (kinds as the layer's
  // item kinds: 1 arc, 2 node, 3 polygon, 4 point, 8 normal point); 1 when recorded.
  virtual int UndoRecordItem(uint32_t projectId, uint32_t layerId, int32_t kind, int32_t id) = 0;
  // Drops the project's undo and redo steps (after a reordering that they cannot follow).
  virtual void ClearUndo(uint32_t /*projectId*/) {}
  // Switches the project's undo on or off; a change of state clears its history. Returns
  // whether undo was on before.
  virtual bool EnableUndo(uint32_t /*projectId*/, bool /*on*/) { return false; }

  // The project's undo store, one operation per entry kind. Each returns 1 when it
  // recorded the entry, 0 when not (its undo off or full, an argument it rejects). The
  // layer calls them before an item changes (the store captures the item's state: the
  // record, and while it is live its lists, an arc's points and curve block, a union's
  // members; a polygon id 0 is the root polygon's child list; a union id 0 is every union
  // record of the member kind without member lists; a record's cells as the table's
  // extra-record block, leaving out cells without data and nothing at all when none has
  // data) or right after an item was made (the store keeps only the ids, and removes the
  // item when it replays). The item forms default to UndoRecordItem.
  virtual int UndoRecordNode(uint32_t projectId, uint32_t layerId, int32_t id) {
    return UndoRecordItem(projectId, layerId, 2, id);
  }
  virtual int UndoRecordArc(uint32_t projectId, uint32_t layerId, int32_t id) {
    return UndoRecordItem(projectId, layerId, 1, id);
  }
  virtual int UndoRecordPnt(uint32_t projectId, uint32_t layerId, int32_t id) {
    return UndoRecordItem(projectId, layerId, 4, id);
  }
  virtual int UndoRecordNrmPnt(uint32_t projectId, uint32_t layerId, int32_t id) {
    return UndoRecordItem(projectId, layerId, 8, id);
  }
  virtual int UndoRecordPol(uint32_t projectId, uint32_t layerId, int32_t id) {
    return UndoRecordItem(projectId, layerId, 3, id);
  }
  virtual int UndoRecordUnion(uint32_t, uint32_t, int32_t /*memberKind*/, int32_t /*unionId*/) { return 0; }
  virtual int UndoRecordDbCells(uint32_t, uint32_t, int32_t /*itemKind*/, int32_t /*record*/,
                                const std::vector<int32_t>* /*fields*/) {
    return 0;
  }
  virtual int UndoRecordNodeAdded(uint32_t, uint32_t, int32_t) { return 0; }
  virtual int UndoRecordArcAdded(uint32_t, uint32_t, int32_t) { return 0; }
  virtual int UndoRecordNrmPntAdded(uint32_t, uint32_t, int32_t) { return 0; }
  virtual int UndoRecordUnionAdded(uint32_t, uint32_t, int32_t /*memberKind*/, int32_t /*unionId*/) { return 0; }
  // The paths of every layer of the project (flat order), for choosing a free path.
  virtual std::vector<KwString> GetLayerPaths(uint32_t /*projectId*/) { return {}; }
};

// The background raster of a layer, as the layer drives it; the raster library's image
// implements it.
class VltLayerImage {
 public:
  virtual ~VltLayerImage() = default;
  virtual bool HasDib() const = 0;
  virtual bool LoadFile(const KwString& path) = 0;
  virtual void SetCoordParam(const CoordInfoData& data) = 0;
  virtual bool IsTransparent() const = 0;
  virtual uint32_t GetTransparentColor() const = 0;
  virtual void SetTransparentColor(uint32_t colour) = 0;
  virtual bool IsModified() const = 0;
  virtual void SetModified(bool modified) = 0;
  // The image's own file and body forms; an image that has none answers false.
  virtual bool SaveFile(const KwString& /*path*/) { return false; }
  // Writes the binary body at the file's position.
  virtual bool WriteBody(CFile& /*file*/) { return false; }
  // Reads a binary body of at most `length` bytes at the file's position.
  virtual bool ReadBody(CFile& /*file*/, int64_t /*length*/) { return false; }
  // The object that reads and writes the image's XML element, or null.
  virtual VltBase* GetXmlObject() { return nullptr; }
};

class VltLayerImageFactory {
 public:
  virtual ~VltLayerImageFactory() = default;
  virtual std::unique_ptr<VltLayerImage> CreateImage() = 0;
};

// The layers' state in the current Runtime (made on first use).
class VltLayerServices {
 public:
  VltLayerProjectHooks* projects = nullptr;      // not owned
  VltLayerImageFactory* imageFactory = nullptr;  // not owned
  VltLayerRenderHooks* render = nullptr;         // not owned
  // The default coordinate block new layers copy when its type is 1, 2 or 3.
  bool hasDefaultCoord = false;
  CoordInfoData defaultCoord;
  int32_t packOnLoad = 1;
};

// The services of the current Runtime; null without a Runtime.
VltLayerServices* VltLayerServicesFind();

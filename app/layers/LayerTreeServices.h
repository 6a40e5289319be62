#pragma once
// What the layers panel needs from parts of the program it must not depend on directly:
// drawing shapes and height meshes (their own libraries), pictures and WMTS sources (whose
// classes replace the project's kept objects later), the document (edit layer, redraw),
// message boxes and the tree's command handler. Each has a plain default over what the
// project model already holds, so the panel works before those parts land; a part that
// lands implements its interface and installs it on the panel's services.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/project/VltProjectItems.h"
#include "platform/KwString.h"

class VltMgr;
class VltBase;

class VltLayer;

// One element of a drawing shape as the tree shows it.
struct LtShapeElement {
  int32_t type = 0;  // 1 point, 3 line, 4 polygon, 5 circle, 6 circle marker
  int32_t visible = 0;
  KwString name;
  KwString text;  // points only: a non-empty text makes a text element
};

// Drawing shapes of a project. Shapes are addressed by their id; the default reads the
// project's held shape list and the elements of the drawing-shape objects in it (a shape
// kept unread has none).
class LtShapeAccess {
 public:
  virtual ~LtShapeAccess() = default;
  virtual int32_t Count(VltMgr& project);
  // The shape at `index` of the project's list (by index), null beyond it.
  virtual VltBase* ShapeAt(VltMgr& project, int32_t index);
  // The project's shape of that id, null when it has none.
  virtual VltBase* ShapeById(VltMgr& project, uint32_t id);
  virtual int32_t GetElementCount(VltBase& shape);
  // The element at 1-based `index` when it exists with its visible flag set.
  virtual bool GetVisibleElement(VltBase& shape, int32_t index, LtShapeElement& out);
  virtual int32_t CountVisibleElements(VltBase& shape);
  // Opacity of the first element of a known type; -1 without one.
  virtual int32_t GetAlpha(VltBase& shape);
  // Whether drawing-shape data is on the clipboard.
  virtual bool CanPaste();
  // The bounds of the shape's visible elements: how many elements they cover (0: none).
  virtual int32_t GetVisibleBounds(VltBase& shape, _FRECT& rect);
  // The extent of the 1-based element; false when it has none.
  virtual bool GetElementExtent(VltBase& shape, int32_t index, _FRECT& rect);
  virtual void SetAlpha(VltBase& shape, int32_t alpha);
};

// Height meshes: the default is the state before the height-mesh library is linked in,
// a project without a manager.
class LtHeightMeshAccess {
 public:
  virtual ~LtHeightMeshAccess() = default;
  virtual bool HasManager(VltMgr& project);
  // Opacity of the manager's map image; -1 when unknown.
  virtual int32_t GetImageAlpha(VltMgr& project);
  // Whether the manager draws its map image.
  virtual void SetDrawImage(VltMgr& project, bool draw);
  // Removes the meshes and wide meshes named `name`; true when the manager then holds
  // neither (the caller then drops it).
  virtual bool RemoveMeshesNamed(VltMgr& project, const KwString& name);
};

// Pictures of the project's picture folder (the picture class replaces the kept objects
// later): their draw order and opacity.
class LtPictureAccess {
 public:
  virtual ~LtPictureAccess() = default;
  // Gives the picture the draw order (marking it modified when the value changes).
  virtual void SetOrder(VltPictureItem& picture, int32_t order);
  // The picture's opacity when its alpha is enabled.
  virtual bool GetEnabledAlpha(VltPictureItem& picture, int32_t& alpha);
  // Enables the picture's alpha with that opacity.
  virtual void SetAlpha(VltPictureItem& picture, int32_t alpha);
  // The picture's frame as a longitude/latitude rectangle; false without a frame.
  virtual bool GetLonLatExtent(VltPictureItem& picture, _FRECT& rect);
};

// The project's WMTS sources (title and opacity).
class LtWmtsAccess {
 public:
  virtual ~LtWmtsAccess() = default;
  virtual int32_t Count(VltMgr& project);
  virtual KwString Title(VltMgr& project, int32_t index);
  // The source's "alphalevel", or -1 when not known.
  virtual int32_t AlphaLevel(VltMgr& project, int32_t index);
  // Sets the source's "alpha" flag and "alphalevel".
  virtual void SetAlpha(VltMgr& project, int32_t index, int32_t level);
  // Deletes the source and takes it out of the list.
  virtual void Remove(VltMgr& project, int32_t index);
};

// The document the panel shows: the edit layer and the redraw of the map views.
class LtDocumentAccess {
 public:
  virtual ~LtDocumentAccess() = default;
  virtual uint32_t GetEditLayerId() { return 0; }
  virtual void RedrawViews(int32_t /*flags*/) {}
};

// Message boxes: an information box, and a Yes/No question (true for Yes).
class LtMessages {
 public:
  virtual ~LtMessages() = default;
  virtual void Inform(const KwString& text);
  virtual bool AskYesNo(const KwString& text, bool defaultNo);
};

// Handler of the tree's commands (10000-19999) on the selected node. The commands land
// with their own issue; until then the recording handler keeps what was sent.
class LtCommandHandler {
 public:
  virtual ~LtCommandHandler() = default;
  virtual void OnTreeCommand(int32_t id, uint64_t itemValue) = 0;
};

class LtRecordingCommandHandler : public LtCommandHandler {
 public:
  struct Sent {
    int32_t id;
    uint64_t value;
  };
  void OnTreeCommand(int32_t id, uint64_t itemValue) override { sent.push_back({id, itemValue}); }
  std::vector<Sent> sent;
};

// Everything above, with defaults; a caller replaces what it has.
struct LtServices {
  std::shared_ptr<LtShapeAccess> shapes = std::make_shared<LtShapeAccess>();
  std::shared_ptr<LtHeightMeshAccess> meshes = std::make_shared<LtHeightMeshAccess>();
  std::shared_ptr<LtPictureAccess> pictures = std::make_shared<LtPictureAccess>();
  std::shared_ptr<LtWmtsAccess> wmts = std::make_shared<LtWmtsAccess>();
  std::shared_ptr<LtDocumentAccess> document = std::make_shared<LtDocumentAccess>();
  std::shared_ptr<LtMessages> messages = std::make_shared<LtMessages>();
  std::shared_ptr<LtCommandHandler> commands = std::make_shared<LtRecordingCommandHandler>();
};

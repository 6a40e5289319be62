#pragma once
// The project: the one object that holds the layer tree, the attribute databases, the
// rendering-parameter sets and the display modes of one map. Projects live in their own
// id registry; objects inside a project find it by id through the owner lookup that
// VltProjectStartup installs.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltProjectFolders.h"
#include "model/project/VltProjectItems.h"
#include "model/project/VltSysEnv.h"
#include "model/project/undo/VltUndoMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"

class Runtime;
class GLLinkBase;
class NetConnectParams;
class VltBookMarkList;
class VltEShape;
class Vlt3DPrm;
struct _FPOINT;
struct _ROTRECT;

// The state of one linked file a project reader tried to load.
struct VltFileStatus {
  int32_t kind = 0;
  int32_t found = 0;
  int32_t error = 0;
  int32_t lockMode = 0;
  int32_t lockResult = 0;
  KwString storedPath;
  KwString resolvedPath;
};

// Objects a project owns whose classes belong to later subsystems (web tiles, images,
// wide-area sets, drawings, print settings, ...). Until their class is linked in, the
// project readers put VltKeptObject bodies here, which write back unchanged; a null slot
// is an object the project does not have (or whose class is not linked in).
using VltHeldList = std::vector<std::unique_ptr<VltBase>>;
struct VltMgrHeld {
  VltHeldList cjShapes;                     // older-style drawings
  VltHeldList shapes;                       // drawing shapes (TRShape)
  VltHeldList wmsClients;                   // VltWMSclient
  VltHeldList wmtsClients;                  // VltWMTSclient
  std::unique_ptr<VltBase> webTiles;        // VltCJBK
  std::unique_ptr<VltBase> webTiles2;       // second VltCJBK
  std::unique_ptr<VltBase> indexMap;        // VltImage
  std::unique_ptr<VltBase> thumbnail;       // VltImage
  std::unique_ptr<VltBase> wideAreaImages;  // VltWai
  std::unique_ptr<VltBase> wideAreaLines;   // VltWaLine
  std::unique_ptr<VltBase> quickShapes;     // VltQShape
  std::unique_ptr<VltBase> freeDrawing;     // VltEShape
  std::unique_ptr<VltBase> clpParams;       // CLPPrm
  std::unique_ptr<VltBase> params3d;        // Vlt3DPrm
};

// The forms a project file name's extension selects.
enum class VltMgrFileForm { kBinary, kSigned, kXml, kCmb, kNetLinked };

class VltMgr : public VltBase, public VltDispModeProject {
 public:
  // Duplication of a project (with its option flags) lives with opening and saving; it
  // registers itself here so that CreateProject can copy the system project.
  using DupTemplateFn = VltMgr* (*)(VltMgr* source, int32_t flags);
  static void SetDupTemplateHook(DupTemplateFn hook);

  // dbOwnsItems: whether the database folder deletes its tables with the project.
  explicit VltMgr(int32_t dbOwnsItems = 0);
  ~VltMgr() override;

  static const KwRuntimeClass& ClassVltMgr();
  static std::unique_ptr<KwObject> CreateObject();
  const KwRuntimeClass& GetRuntimeClass() const override;

  // ---- creation and identity ----
  static VltMgr* NewPlain();
  static VltMgr* CreateProject();
  static VltMgr* FromId(uint32_t id);
  static int32_t CollectAll(std::vector<VltMgr*>& out);
  static bool IsLive(const VltMgr* project);
  static VltMgr* GetSystemProject();
  static void SetSystemProject(VltMgr* project);
  static bool IsSystemProject(const VltMgr* project);
  void SetId(uint32_t id) override;
  void SetName(const char16_t* text) override;

  // ---- owned parts ----
  VltFolder<VltLayer>* GetLayerRoot() const { return m_layers.get(); }
  VltDispMode* GetDispMode() const { return m_dispMode.get(); }
  VltFolder<VltDispMode>* GetDispModeFolder() const { return m_dispModes.get(); }
  VltFolder<VltDb>* GetDbFolder() const { return m_dbs.get(); }
  VltFolder<VltDb>* GetShadowDbFolder() const { return m_shadowDbs.get(); }
  VltFolder<RenderParams>* GetRenderParamsFolder() const { return m_renderParams.get(); }
  VltFolder<VltMgr>* GetBackgroundFolder() const { return m_backgrounds.get(); }
  RenderParams* GetSystemPalette() const { return m_palette.get(); }
  std::vector<VltFileStatus>& GetFileStates() { return m_fileStates; }

  // ---- project-wide state ----
  bool IsModified() const override;
  void SetModified(int32_t flag) override;
  void ClearModified() override;
  uint32_t GetChangeSerial() const override;
  void SetAllowedA(uint8_t level, int32_t allow) override;
  void SetAllowedB(uint8_t level, int32_t allow) override;
  void SetDenyFlags(uint8_t level, int32_t flags) override;
  bool LoadLinked(int32_t ignored, KwProgress* progress) override;

  // Adds a rendering-parameter set (ownership passes) and marks the project modified.
  uint32_t AddRenderParams(RenderParams* params);

  // ---- layer tree and current layer ----
  int32_t GetLayerCount() const override;
  VltLayer* GetLayer(int32_t index);
  VltLayer* GetLayerBy(int32_t key, bool byIndex);
  VltLayer* GetLayerBy(int32_t index) const override;
  VltLayer* GetLayerById(uint32_t id) const;
  int32_t GetLayerIndexById(uint32_t id) const;
  VltLayer* FindLayerByName(const char16_t* name) const;
  VltLayer* FindLayer(const char16_t* text) const;
  uint32_t AttachLayer(VltLayer* layer);
  uint32_t AddLayer(VltLayer* layer);
  int32_t ExchangeLayer(uint32_t id, VltLayer* layer);
  int32_t RemoveLayerRaw(int32_t key, bool byIndex, bool doDelete);
  int32_t RemoveLayer(int32_t key, bool byIndex, bool doDelete);
  int32_t SetCurrentLayer(int32_t key, bool byIndex);
  bool IsCurrentLayer(int32_t key, bool byIndex) const;
  VltLayer* GetCurrentLayer();
  uint32_t GetCurrentLayerId();
  int32_t GetCurrentLayerIndex();
  uint32_t GetStoredCurrentLayerId() const { return m_currentLayerId; }
  void SetStoredCurrentLayerId(uint32_t id) { m_currentLayerId = id; }
  void UpdateLayerOrder() override;
  int32_t GetLayerOrder(std::vector<uint32_t>& out);
  static int32_t PrepareLayers(VltMgr* project);

  // ---- what the display modes read ----
  KwString GetItemPath(int32_t index) const override;
  VltLayer* FindLayer(KwStringView title) const override;
  int32_t GetRootFolderCount() const override;

  // Flat list of the layer tree.
  std::vector<VltLayer*> CollectLayers() const;
  static int32_t GetFullExtent(VltMgr* project, _ROTRECT& out);

  // ---- contents ----
  VltMgrHeld& Held() { return m_held; }
  VltBase* GetCJBK() const { return m_held.webTiles.get(); }
  VltBase* GetQShape() const { return m_held.quickShapes.get(); }
  // The free-drawing layer; null when the project holds none or keeps one it could not read.
  VltEShape* GetEShape() const;
  const VltMgrHeld& Held() const { return m_held; }
  VltSysEnv* GetSysEnv() const { return m_sysEnv.get(); }
  // Replaces the environment object (ownership passes; null is ignored). Readers use it.
  void ReplaceSysEnv(std::unique_ptr<VltSysEnv> env);
  void SetSysEnv(VltSysEnv& env);
  double GetApertureSize() const { return m_sysEnv->ApertureSize; }
  VltBookMarkList* GetBookMarks() const { return m_bookmarks.get(); }
  GLLinkBase* GetSavedBy() const { return m_savedBy.get(); }
  void SetSavedBy(GLLinkBase* record);
  VltMgr* GetAreaMap() const { return m_areaMap.get(); }
  void SetAreaMap(VltMgr* project);
  const ScaleDispControl& GetScaleDispControl() const { return m_scale; }
  void SetScaleDispControl(const ScaleDispControl& control);
  ScaleDispControl& DefaultHMeshScale() { return m_hmeshScale; }
  ScaleDispControl& DefaultTinScale() { return m_tinScale; }
  ScaleDispControl& DefaultClpScale() { return m_clpScale; }
  std::vector<KwString>& PathAliases() { return m_pathAliases; }
  std::vector<KwString>& ReadFileList() { return m_readFiles; }
  std::vector<std::unique_ptr<RenderParams>>& PaletteWindows() { return m_paletteWindows; }
  double GetViewScale() const { return m_viewScale; }
  void SetViewScale(double scale) { m_viewScale = scale; }
  double GetViewRotation() const { return m_viewRotation; }
  void SetViewRotation(double degrees) { m_viewRotation = degrees; }
  int32_t GetLinkedLayerOption() const { return m_linkedLayerOption; }
  void SetLinkedLayerOption(int32_t value) { m_linkedLayerOption = value; }
  int32_t GetLinkedDbOption() const { return m_linkedDbOption; }
  void SetLinkedDbOption(int32_t value) { m_linkedDbOption = value; }
  int32_t IsRelativePaths() const { return m_relativePaths; }
  void SetRelativePaths(int32_t value) { m_relativePaths = value; }

  // Attribute databases.
  int32_t GetDbCount() const;
  VltDb* GetDb(int32_t index) const;
  VltDb* GetDbBy(int32_t key, bool byIndex) const;
  VltDb* GetDbById(uint32_t id) const;
  VltDb* FindDbByName(const char16_t* name) const;
  VltDb* FindDb(const char16_t* text) const;
  uint32_t AddDb(VltDb* db);
  int32_t RemoveDb(int32_t key, bool byIndex);
  // Rendering-parameter sets; key -1 is the system palette.
  int32_t GetRenderParamsCount() const;
  RenderParams* GetRenderParams(int32_t index);
  RenderParams* GetRenderParamsBy(int32_t key, bool byIndex);
  RenderParams* FindRenderParamsByName(const char16_t* name) const;
  RenderParams* FindRenderParams(const char16_t* text) const;
  int32_t RemoveRenderParams(int32_t key, bool byIndex, bool doDelete);
  static RenderParams* GetDefaultRenderParams(VltMgr* project);
  void SetDefaultRenderParams(RenderParams* params);
  VltFolder<RenderParams>* SetRenderParamsFolder(VltFolder<RenderParams>* folder);
  // Display modes; key -1 is the current display mode.
  int32_t GetDispModeCount() const;
  VltDispMode* GetDispModeAt(int32_t index) const;
  VltDispMode* GetDispModeBy(int32_t key, bool byIndex) const;
  VltDispMode* FindDispModeByName(const char16_t* name) const;
  int32_t AddDispMode(VltDispMode* mode, bool store);
  int32_t RemoveDispMode(int32_t key, bool byIndex, bool doDelete);
  void RemoveAllDispModes(bool doDelete);
  static void CopyDispMode(VltMgr* project, VltDispMode* mode);
  // Background projects.
  int32_t GetBkProjectCount() const;
  VltMgr* GetBkProject(int32_t index) const;
  VltMgr* GetBkProjectBy(int32_t key, bool byIndex) const;
  int32_t AddBkProject(VltMgr* project);
  int32_t RemoveBkProject(int32_t key, bool byIndex, bool doDelete);
  void RemoveAllBkProjects(bool doDelete);
  VltLayer* FindBkLayerById(uint32_t id) const;
  // Pictures and their cache.
  VltFolder<VltPictureItem>* GetPictureFolder() const { return m_pictures.get(); }
  int32_t GetPictureCount() const;
  VltPictureItem* GetPictureBy(int32_t key, bool byIndex) const;
  int32_t AddPicture(VltPictureItem* picture);
  int32_t RemovePicture(int32_t key, bool byIndex, bool doDelete);
  int32_t GetPictureCacheLimit() const;
  int32_t CachePicture(VltPictureItem* picture);
  void UncachePicture(VltPictureItem* picture);
  void ReleasePictureCaches();
  const std::vector<uint32_t>& GetPictureCache() const { return m_pictureCache; }
  // Height meshes, TIN surfaces, wide-area point clouds.
  VltFolder<VltHMeshItem>* GetHMeshFolder() const { return m_hmeshes.get(); }
  VltFolder<VltTinItem>* GetTinFolder() const { return m_tins.get(); }
  VltFolder<VltWClpItem>* GetWClpFolder() const { return m_wclps.get(); }
  int32_t GetHMeshMgrCount() const;
  VltHMeshItem* GetHMeshMgrAt(int32_t index) const;
  VltHMeshItem* GetHMeshMgr() const { return GetHMeshMgrAt(0); }
  int32_t AddHMeshMgr(VltHMeshItem* mesh);
  void SetHMeshMgr(VltHMeshItem* mesh);
  void ReplaceHMeshMgr(VltHMeshItem* mesh);
  ScaleDispControl GetHMeshSettings() const;
  int32_t GetTinCount() const;
  VltTinItem* GetTinAt(int32_t index) const;
  VltTinItem* GetTin() const { return GetTinAt(0); }
  int32_t AddTin(VltTinItem* tin);
  void ReplaceTin(VltTinItem* tin);
  ScaleDispControl GetTinSettings() const;
  int32_t GetWClpCount() const;
  VltWClpItem* GetWClpAt(int32_t index) const;
  int32_t AddWClp(VltWClpItem* cloud);
  // Print settings.
  VltPrintInfoItem* GetPrintInfo() const { return m_printInfo.get(); }
  VltFolder<VltPrintInfoItem>* GetPrintInfoFolder() const { return m_printSets.get(); }
  void SetPrintInfo(VltPrintInfoItem* info);
  // Panel items (ownership stays with the project).
  int32_t GetPanelItems(std::vector<VltBlockData*>& out) const;
  void SetPanelItems(const std::vector<VltBlockData*>& items);
  // Drawing shapes and the older-style drawings, by index or id.
  VltBase* FindShape(int32_t key, bool byIndex) const;
  uint32_t AddShape(VltBase* shape);
  int32_t RemoveShape(int32_t key, bool byIndex, bool doDelete);
  VltBase* FindObjectById(int32_t key, bool byIndex) const;
  const KwString& UnaliasPath(KwString& out, const KwString& path) const;
  // Server connection of a network project.
  NetConnectParams* GetNetParams(bool recreate);
  bool IsNetProject() const;
  bool IsNetProjectEx() const;
  std::unique_ptr<KwFile> OpenNetFile(const char16_t* path, int32_t flags, KwProgress* progress);
  int64_t FetchNetFile(const char16_t* path, KwString& out, int32_t flags, KwProgress* progress);

  // ---- measured values as text, with the environment's units ----
  const KwString& FormatLength(KwString& out, double length, int32_t flags) const;
  const KwString& FormatArea(KwString& out, double area, int32_t flags) const;
  const KwString& FormatHeight(KwString& out, double height, int32_t flags) const;
  const KwString& FormatCoord(KwString& out, const _FPOINT& point, int32_t type, int32_t decimals, bool unit,
                              bool grouping) const;

  // ---- point-cloud catalogue and saved-by record ----
  int32_t RefreshClpCatalog();
  void ReleaseClpCatalog2();
  int32_t GetClpCatalogId() const { return m_catalogEntry; }

  // ---- reading files of the older forms (never written) ----
  // A project file that does not begin with the current info block: an encrypted or
  // signed envelope around an older form, or the older form itself. Nonzero on success;
  // the error code goes to `error` when given.
  int32_t ReadProjectFront(CFile& file, int32_t* error, KwProgress* progress);
  int32_t ReadEncryptedProject(CFile& file, int32_t* error, KwProgress* progress);
  int32_t ReadProjectOld(CFile& file, int32_t* error, KwProgress* progress);
  int32_t ReadProjectV5(CFile& file, int32_t* error, KwProgress* progress);
  int32_t ReadProjectV5Body(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  int32_t ReadProjectV4(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  // A network pointer file of the version-5 form: the body comes from the server it names.
  int32_t ReadNetPointerV5(CFile& file, int32_t* error, KwProgress* progress);
  // One background-project entry of the version-5 form; a new project owned by the caller.
  static VltMgr* ReadBkProjectEntryV5(VltMgr& owner, CFile& file);
  void ReadBkProjectsV5(CFile& file, int64_t sectionOffset, int64_t folderOffset);
  // The version-6 form: its sections (mask bits as in the current form), and one entry of
  // its background-project section (a new project owned by this one, or null).
  int32_t ReadProjectV6(CFile& file, int32_t* error, KwProgress* progress, int32_t mask);
  VltMgr* ReadBkProjectV6(CFile& file);
  // For each script event id whose bit is set, the project's script value of that id is 1.
  void SetScriptEventBits(std::span<const int32_t> bits);

  // ---- undo and redo (model/project/undo) ----
  int UndoBeginStep(const char16_t* title, const _ROTRECT* view);
  int Undo(std::vector<_UNDOHDR>* headers, UndoInfo* info);
  int Redo(std::vector<_UNDOHDR>* headers, UndoInfo* info);
  int UndoNoRedo(std::vector<_UNDOHDR>* headers, UndoInfo* info);
  bool GetUndoTitle(KwString* out) const { return m_undo->GetLastTitle(out); }
  bool GetRedoTitle(KwString* out) const { return m_redo->GetLastTitle(out); }
  const std::vector<UndoInfo>& GetUndoSteps() const { return m_undo->GetSteps(); }
  const std::vector<UndoInfo>& GetRedoSteps() const { return m_redo->GetSteps(); }
  VltUndoMgr& GetUndoMgr() { return *m_undo; }
  VltUndoMgr& GetRedoMgr() { return *m_redo; }
  bool EnableUndo(bool on);
  void ResetUndo();
  int UndoSaveNode(int32_t layerId, int32_t id);
  int UndoSaveArc(int32_t layerId, int32_t id);
  int UndoSavePol(int32_t layerId, int32_t id);
  int UndoSavePnt(int32_t layerId, int32_t id);
  int UndoSaveNrmPnt(int32_t layerId, int32_t id);
  int UndoSaveUnion(int32_t layerId, int32_t memberKind, int32_t id);
  int UndoSaveDbRecord(int32_t layerId, int32_t itemKind, int32_t record, const std::vector<int32_t>* fields);
  int UndoAddedNode(int32_t layerId, int32_t id);
  int UndoAddedArc(int32_t layerId, int32_t id);
  int UndoAddedNrmPnt(int32_t layerId, int32_t id);
  int UndoAddedUnion(int32_t layerId, int32_t memberKind, int32_t id);
  int UndoAddedQShapeElm(int32_t index);
  // Free-drawing elements: header and keys, the whole element, an element just added.
  int UndoSaveEShapeHead(int32_t eshapeId, int32_t id);
  int UndoSaveEShapeElm(int32_t eshapeId, int32_t id);
  int UndoAddedEShapeElm(int32_t eshapeId, int32_t id);
  int UndoSaveEShapeMove(int32_t eshapeId, int32_t from, int32_t to);

  // ---- project XML form (model/project/xml) ----
  bool WriteXmlElement(KwXmlWrite& writer, int32_t level, KwProgress* progress) override;
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  // What the XML form would not bring back of this project (names for a warning).
  std::vector<KwString> ListXmlLosses() const;

  // ---- opening, saving and duplicating (model/project/io) ----
  static VltMgrFileForm FileFormOf(KwStringView path);
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  bool SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                  KwProgress* progress) override;
  // What the last save could not store as the project holds it (texts for the user).
  const std::vector<KwString>& GetSaveWarnings() const { return m_saveWarnings; }
  // Applies the read file list (stored path, working path, pair after pair) to the paths
  // of the layers, the tables and the project itself.
  void ApplyReadFileList();
  // Follows the pairs (stored path, working path) of a read-file list in order; later pairs
  // see earlier results. Case is ignored.
  static void UnaliasReadPath(KwString& path, const std::vector<KwString>& pairs);
  // A copy of the project (section mask as the project file's; mode bit 0 embeds linked
  // objects, bit 1 copies the layers and tables the mask leaves out object by object).
  VltMgr* Dup(int32_t mask, int32_t mode);
  VltMgr* DupEx(int32_t embed, int32_t mask);
  VltMgr* DupTemplate(int32_t mask);
  VltMgr* DupFromFile(int32_t mask, int32_t mode, CFile* file);
  int32_t WriteLayerSet(CFile& file, int32_t embed, int32_t mask);
  int32_t ReadLinkedProject(CFile& file, int32_t* error, KwProgress* progress);

  // ---- binary project file (model/project/file) ----
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int32_t ReadProject(CFile& file, int32_t* error, KwProgress* progress);
  int32_t _Read(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask);
  int32_t _Write(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask);
  int32_t WriteNetProject(CFile& file, int32_t* error, KwProgress* progress, uint32_t mask);
  int32_t WriteBkProject(CFile& file, VltMgr& background);
  VltMgr* ReadBkProjectEntry(CFile& file, VltFileStatus& record);
  template <class T>
  static int32_t WriteFolderTitles(VltFolder<T>& folder, CFile& file);
  template <class T>
  static int32_t WriteFolderBodies(VltFolder<T>& folder, CFile& file);
  template <class T>
  static int32_t ReadFolderTitles(VltFolder<T>& folder, CFile& file, std::deque<T*>& pending);
  template <class T>
  static int32_t ReadFolderBodies(VltFolder<T>& folder, CFile& file);
  friend class VltProjectFileIo;

 private:
  void NameAfterId();

  std::vector<VltFileStatus> m_fileStates;
  uint32_t m_currentLayerId = 0;
  std::unique_ptr<VltFolder<VltLayer>> m_layers;
  std::vector<uint32_t> m_layerOrder;
  std::unique_ptr<VltDispMode> m_dispMode;
  std::unique_ptr<VltFolder<VltDispMode>> m_dispModes;
  std::unique_ptr<VltFolder<VltDb>> m_dbs;
  std::unique_ptr<VltFolder<VltDb>> m_shadowDbs;
  std::unique_ptr<VltFolder<RenderParams>> m_renderParams;
  std::unique_ptr<VltFolder<VltMgr>> m_backgrounds;
  std::unique_ptr<RenderParams> m_palette;
  double m_viewScale = 0;
  double m_viewRotation = 0;
  int32_t m_linkedLayerOption = 0;
  int32_t m_linkedDbOption = 0;
  int32_t m_relativePaths = 0;
  int32_t m_catalogEntry = -1;
  bool m_preparing = false;  // re-entrancy guard of PrepareLayers

  // ---- contents ----
  VltMgrHeld m_held;
  std::unique_ptr<VltSysEnv> m_sysEnv;
  std::unique_ptr<GLLinkBase> m_savedBy;
  std::unique_ptr<VltBookMarkList> m_bookmarks;
  std::unique_ptr<VltMgr> m_areaMap;
  std::unique_ptr<VltFolder<VltHMeshItem>> m_hmeshes;
  std::unique_ptr<VltFolder<VltTinItem>> m_tins;
  std::unique_ptr<VltFolder<VltWClpItem>> m_wclps;
  std::unique_ptr<VltFolder<VltPictureItem>> m_pictures;
  std::unique_ptr<VltPrintInfoItem> m_printInfo;
  std::unique_ptr<VltFolder<VltPrintInfoItem>> m_printSets;
  std::vector<uint32_t> m_pictureCache;  // oldest first
  ScaleDispControl m_scale, m_hmeshScale, m_tinScale, m_clpScale;
  std::vector<std::unique_ptr<VltBlockData>> m_panelItems;
  std::vector<std::unique_ptr<RenderParams>> m_paletteWindows;
  std::vector<KwString> m_pathAliases;  // stored path, working path, pair after pair
  std::vector<KwString> m_readFiles;    // the same form, read from the project file
  std::unique_ptr<NetConnectParams> m_netParams;
  // Undo history first, then redo; nothing is forwarded into them while a step replays.
  std::unique_ptr<VltUndoMgr> m_undo = std::make_unique<VltUndoMgr>(this);
  std::unique_ptr<VltUndoMgr> m_redo = std::make_unique<VltUndoMgr>(this);
  bool m_undoReplaying = false;
  std::vector<KwString> m_saveWarnings;
  void AddSaveWarning(const KwString& text);
};

// Installs the project as the owner lookup of model objects and as the project hooks of
// layers, tables, rendering-parameter sets and display modes in the Runtime. Called by
// the model's start-up; removing the Runtime's services removes the hooks.
void VltProjectStartup(Runtime& runtime);

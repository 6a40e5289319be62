#pragma once
// The project: the one object that holds the layer tree, the attribute databases, the
// rendering-parameter sets and the display modes of one map. Projects live in their own
// id registry; objects inside a project find it by id through the owner lookup that
// VltProjectStartup installs.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltProjectFolders.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"

class Runtime;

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

class VltMgr : public VltBase, public VltDispModeProject {
 public:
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

  // ---- reading files of the older forms (never written) ----
  // A project file that does not begin with the current info block: an encrypted or
  // signed envelope around an older form, or the older form itself. Nonzero on success;
  // the error code goes to `error` when given.
  int32_t ReadProjectFront(CFile& file, uint32_t* error, KwProgress* progress);
  int32_t ReadEncryptedProject(CFile& file, uint32_t* error, KwProgress* progress);
  int32_t ReadProjectOld(CFile& file, uint32_t* error, KwProgress* progress);
  int32_t ReadProjectV5(CFile& file, uint32_t* error, KwProgress* progress);
  int32_t ReadProjectV5Body(CFile& file, uint32_t* error, KwProgress* progress, int32_t mask);
  int32_t ReadProjectV4(CFile& file, uint32_t* error, KwProgress* progress, int32_t mask);
  // A network pointer file of the version-5 form: the body comes from the server it names.
  int32_t ReadNetPointerV5(CFile& file, uint32_t* error, KwProgress* progress);
  // One background-project entry of the version-5 form; a new project owned by the caller.
  static VltMgr* ReadBkProjectEntryV5(VltMgr& owner, CFile& file);
  void ReadBkProjectsV5(CFile& file, int64_t sectionOffset, int64_t folderOffset);
  // For each script event id whose bit is set, the project's script value of that id is 1.
  void SetScriptEventBits(std::span<const int32_t> bits);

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
};

// Installs the project as the owner lookup of model objects and as the project hooks of
// layers, tables, rendering-parameter sets and display modes in the Runtime. Called by
// the model's start-up; removing the Runtime's services removes the hooks.
void VltProjectStartup(Runtime& runtime);

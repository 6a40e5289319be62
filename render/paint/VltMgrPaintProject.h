#pragma once
// The painter's view of a project: answers what the painter asks of a project from the
// project manager itself, background projects included.
#include <memory>
#include <vector>

#include "render/paint/VltPaintProject.h"

class VltMgr;

class VltMgrPaintProject : public VltPaintProject {
 public:
  // The project is not owned and must outlive this view.
  explicit VltMgrPaintProject(VltMgr& project);
  ~VltMgrPaintProject() override;
  VltMgr& GetMgr() const { return m_project; }

  VltLayer* GetCurrentLayer() const override;
  VltDispMode* GetDispMode() const override;
  const RenderParams* GetDefaultRenderParams() const override;
  const RenderParams* FindRenderParams(KwStringView name) const override;
  VltDispModeProject* GetLayerTree() const override;
  VltPaintSysEnv GetSysEnv() const override;
  int32_t GetKeyInt(const char16_t* key, int32_t def) const override;
  double GetKeyDouble(const char16_t* key, double def) const override;
  KwString GetKeyText(const char16_t* key) const override;
  void SetKeyColor(const char16_t* key, COLORREF colour) override;
  void SetPaintScale(double scale) override;
  void SetPaintRotation(double degrees) override;
  int32_t GetBkProjectCount() const override;
  VltPaintProject* GetBkProject(int32_t index) const override;
  int32_t GetStatus() const override;
  ScaleDispControl GetScaleControl() const override;
  KwString GetCredit() const override;
  VltDb* FindDb(KwStringView name) const override;
  KwString FormatLength(double length) const override;
  KwString FormatArea(double area) const override;
  VltCJBK* GetCJBK() const override;
  VltBase* GetQShape() const override;
  std::vector<VltBase*> GetDrawings(int32_t kind) const override;
  VltBase* GetFreeDrawing() const override;
  std::vector<VltBase*> GetWebMapClients(int32_t kind) const override;
  VltBase* GetWideAreaLines() const override;

 private:
  VltMgr& m_project;
  // Views of the background projects, made when the painter first asks for them.
  mutable std::vector<std::unique_ptr<VltMgrPaintProject>> m_background;
};

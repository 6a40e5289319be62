#include "render/paint/VltMgrPaintProject.h"

#include "model/eshape/VltEShape.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"

VltMgrPaintProject::VltMgrPaintProject(VltMgr& project) : m_project(project) {}
VltMgrPaintProject::~VltMgrPaintProject() = default;

VltLayer* VltMgrPaintProject::GetCurrentLayer() const { return m_project.GetCurrentLayer(); }
VltDispMode* VltMgrPaintProject::GetDispMode() const { return m_project.GetDispMode(); }

const RenderParams* VltMgrPaintProject::GetDefaultRenderParams() const {
  return VltMgr::GetDefaultRenderParams(&m_project);
}

const RenderParams* VltMgrPaintProject::FindRenderParams(KwStringView name) const {
  const KwString text(name);
  if (const RenderParams* own = m_project.FindRenderParamsByName(text.c_str())) return own;
  VltMgr* system = VltMgr::GetSystemProject();
  return system && system != &m_project ? system->FindRenderParamsByName(text.c_str()) : nullptr;
}

VltDispModeProject* VltMgrPaintProject::GetLayerTree() const { return &m_project; }

VltPaintSysEnv VltMgrPaintProject::GetSysEnv() const {
  VltPaintSysEnv out;
  if (const VltSysEnv* env = m_project.GetSysEnv()) {
    out.labelSeparator = env->Separator;
    out.rotSymbol = env->RotSymbol;
    out.rotText = env->RotText;
    out.creditText = env->CreditText;
    out.creditFlags = env->CreditFlags;
    out.creditPosition = env->CreditPosition;
    out.creditFont = env->CreditFont;
    out.creditColor = env->CreditTextColor;
    out.creditBoxColor = env->CreditBkColor;
    out.vertexMetric = env->MarkSizes[0];
    out.arrowMetric = env->MarkSizes[1];
    out.nodeMetric = env->MarkSizes[2];
    out.pntMetric = env->MarkSizes[3];
    out.vertexPattern = env->MarkForms[0];
    out.arrowPattern = env->MarkForms[1];
    out.tNodePattern = env->MarkForms[2];
    out.jNodePattern = env->MarkForms[3];
    out.pntPattern = env->MarkForms[4];
    out.symbolLimitTag = env->SymbolSizeLimits.Size;
    out.symbolMinMm = env->SymbolSizeLimits.MinSymbolSize;
    out.symbolMaxMm = env->SymbolSizeLimits.MaxSymbolSize;
    out.symbolMinHide = env->SymbolSizeLimits.MinSymbolHide;
    out.symbolMaxHide = env->SymbolSizeLimits.MaxSymbolHide;
    out.minTextMm = env->MinTextSize;
    out.maxTextMm = env->MaxTextSize;
    out.minTextFix = env->MinTextFix;
    out.maxTextFix = env->MaxTextFix;
  }
  return out;
}

int32_t VltMgrPaintProject::GetKeyInt(const char16_t* key, int32_t def) const { return m_project.GetKeyInt(key, def); }
double VltMgrPaintProject::GetKeyDouble(const char16_t* key, double def) const {
  return m_project.GetKeyDouble(key, def);
}
KwString VltMgrPaintProject::GetKeyText(const char16_t* key) const { return m_project.GetKey(key, u""); }
void VltMgrPaintProject::SetKeyColor(const char16_t* key, COLORREF colour) { m_project.SetKeyColor(key, colour); }
void VltMgrPaintProject::SetPaintScale(double scale) { m_project.SetViewScale(scale); }
void VltMgrPaintProject::SetPaintRotation(double degrees) { m_project.SetViewRotation(degrees); }

int32_t VltMgrPaintProject::GetBkProjectCount() const { return m_project.GetBkProjectCount(); }

VltPaintProject* VltMgrPaintProject::GetBkProject(int32_t index) const {
  VltMgr* background = m_project.GetBkProject(index);
  if (!background) return nullptr;
  for (const auto& view : m_background)
    if (&view->m_project == background) return view.get();
  m_background.push_back(std::make_unique<VltMgrPaintProject>(*background));
  return m_background.back().get();
}

int32_t VltMgrPaintProject::GetStatus() const { return m_project.GetStatus(); }
ScaleDispControl VltMgrPaintProject::GetScaleControl() const { return m_project.GetScaleDispControl(); }
KwString VltMgrPaintProject::GetCredit() const { return m_project.GetKey(u"Credit"); }

VltDb* VltMgrPaintProject::FindDb(KwStringView name) const {
  const KwString text(name);
  return m_project.FindDbByName(text.c_str());
}

KwString VltMgrPaintProject::FormatLength(double length) const {
  KwString out;
  return m_project.FormatLength(out, length, 0);
}

KwString VltMgrPaintProject::FormatArea(double area) const {
  KwString out;
  return m_project.FormatArea(out, area, 0);
}

VltCJBK* VltMgrPaintProject::GetCJBK() const { return dynamic_cast<VltCJBK*>(m_project.GetCJBK()); }

VltBase* VltMgrPaintProject::GetQShape() const { return m_project.GetQShape(); }

VltBase* VltMgrPaintProject::GetFreeDrawing() const { return m_project.GetEShape(); }

std::vector<VltBase*> VltMgrPaintProject::GetDrawings(int32_t kind) const {
  std::vector<VltBase*> out;
  for (const auto& held : kind == 0 ? m_project.Held().cjShapes : m_project.Held().shapes)
    if (held) out.push_back(held.get());
  return out;
}

std::vector<VltBase*> VltMgrPaintProject::GetWebMapClients(int32_t kind) const {
  std::vector<VltBase*> out;
  for (const auto& client : kind == 0 ? m_project.Held().wmsClients : m_project.Held().wmtsClients)
    out.push_back(client.get());
  return out;
}
VltBase* VltMgrPaintProject::GetWideAreaLines() const { return m_project.Held().wideAreaLines.get(); }

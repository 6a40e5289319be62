#pragma once
// The built-in system project: the packed display modes and the system palette as its
// render parameters, the standard icon set "TrHound2" and its icon table "アイコン一覧", the
// vector tiles' styles "CJVEC" and their annotation table "注記DIC", the
// standard status-bar settings, all three kinds of drawn shapes on, and its name. BuildSystemProjectBody gives the stored body; resources/data/VltMgr-CPZ/
// TRHOUND_VLT is made from it by trh_gen_sysproject (an application test checks they agree).
// Needs a Runtime with the model started and the program's resources.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwResourceModules.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "resources/icons/IconTable.h"
#include "resources/icons/StandardIconsCompile.h"

inline constexpr char16_t kSystemProjectName[] = u"システムプロジェクト";

// The empty system project's own settings. It holds one empty layer: a stored project
// without any layer is refused by the reader.
inline void SetSystemProjectDefaults(VltMgr& project) {
  project.AddLayer(new VltLayer());
  VltSysEnv* env = project.GetSysEnv();
  env->StatusBar1 = 2;
  env->StatusBar2 = 4;
  env->StatusBar3 = 0;
  project.SetName(kSystemProjectName);
}

// The standard icon set as the program carries it (resource "TrHound2" of type
// "RenderParams-CPZ"), named; null when the resource is missing or unreadable.
inline std::unique_ptr<RenderParams> LoadStandardIconSet(KwResourceModules& modules) {
  std::unique_ptr<CFile> file = modules.OpenResource(kStandardIconSetName, u"RenderParams-CPZ");
  if (!file) return nullptr;
  auto set = std::make_unique<RenderParams>();
  int32_t error = 0;
  if (!set->ReadBinary(*file, &error, nullptr, RenderParams::kMaskPntPats) || set->GetPntPatCount() == 0)
    return nullptr;
  set->SetName(kStandardIconSetName);
  return set;
}

// The styles of the agency's vector tiles (resource "CJVEC" of type "RenderParams-CPZ",
// made from CJVEC.vltpex), named; null when the resource is missing or unreadable.
inline constexpr char16_t kVectorTileStylesName[] = u"CJVEC";
inline std::unique_ptr<RenderParams> LoadVectorTileStyles(KwResourceModules& modules) {
  std::unique_ptr<CFile> file = modules.OpenResource(kVectorTileStylesName, u"RenderParams-CPZ");
  if (!file) return nullptr;
  auto set = std::make_unique<RenderParams>();
  int32_t error = 0;
  if (!set->ReadBinary(*file, &error, nullptr, RenderParams::kMaskSystemPalette) || set->GetStyleCount() == 0)
    return nullptr;
  set->SetName(kVectorTileStylesName);
  return set;
}

// The annotation table the vector-tile annotations read their font and colour from, keyed
// by their annotation class code. It starts empty: the annotations then keep the
// painter's own font and colour until the user fills it.
inline constexpr char16_t kAnnotationTableName[] = u"注記DIC";
inline std::unique_ptr<VltDb> BuildAnnotationTable() {
  auto db = std::make_unique<VltDb>();
  db->SetName(kAnnotationTableName);
  if (!db->AddFieldNamed(kVltTypeInteger, u"コード", 0, 16) || !db->AddFieldNamed(kVltTypeFontFace, u"フォント", 0, 16) ||
      !db->AddFieldNamed(kVltTypeColor, u"文字色", 0, 16))
    return nullptr;
  return db;
}

inline std::vector<uint8_t> BuildSystemProjectBody() {
  Runtime* runtime = Runtime::Current();
  KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  if (!modules) return {};
  auto project = std::make_unique<VltMgr>();
  SetSystemProjectDefaults(*project);
  for (const char16_t* name : {u"DM_DISPMODE", u"DM_DISPMODE2", u"DXF_DISPMODE", u"SXF_DISPMODE"}) {
    std::unique_ptr<CFile> file = modules->OpenResource(name, u"VLTDISPMODE");
    auto mode = std::make_unique<VltDispMode>();
    int32_t error = 0;
    if (!file || !mode->ReadBody(*file, &error, nullptr)) return {};
    project->AddDispMode(mode.release(), true);
  }
  if (RenderParams* palette = RenderParams::LoadSystemPalette()) project->SetDefaultRenderParams(palette);
  std::unique_ptr<RenderParams> icons = LoadStandardIconSet(*modules);
  if (!icons) return {};
  std::unique_ptr<VltDb> iconTable = BuildIconTable(icons.get());
  if (!iconTable || !project->AddDb(iconTable.get())) return {};
  iconTable.release();
  if (!project->AddRenderParams(icons.get())) return {};
  icons.release();
  std::unique_ptr<RenderParams> vectorStyles = LoadVectorTileStyles(*modules);
  if (!vectorStyles || !project->AddRenderParams(vectorStyles.get())) return {};
  vectorStyles.release();
  std::unique_ptr<VltDb> annotations = BuildAnnotationTable();
  if (!annotations || !project->AddDb(annotations.get())) return {};
  annotations.release();
  project->GetDispMode()->Block()[DispModeBlockAt::ShapeFlags] = 7;
  CMemFile memory;
  int32_t error = 0;
  if (!project->WriteBody(memory, &error, nullptr)) return {};
  const size_t size = static_cast<size_t>(memory.GetLength());
  memory.SeekToBegin();
  std::vector<uint8_t> body(size);
  if (size && memory.Read(body.data(), static_cast<uint32_t>(size)) != size) return {};
  return body;
}

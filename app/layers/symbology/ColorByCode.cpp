#include "app/layers/symbology/ColorByCode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/layers/symbology/SymbologyBlobs.h"
#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "graphics/colour/KwColorConv.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

// Half away from zero.
int32_t Round(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

ColorByCodeLogic::ColorByCodeLogic() {
  keyField = KwGetProfileInt(kColorByCodeSection, u"Cur", 0);
  transparencyIndex = KwGetProfileInt(kColorByCodeSection, u"TpMode", 0);
  lineWidthIndex = KwGetProfileInt(kColorByCodeSection, u"WMode", 0);
}

int ColorByCodeLogic::Alpha(int t) {
  t = Clamp(t, 0, 10);
  return t == 0 ? 255 : (10 - t) * 255 / 10;
}

bool ColorByCodeLogic::IsArcs() const { return table && table->GetItemKind() == 1; }

void ColorByCodeLogic::ReadColorBlob() {
  if (!table) return;
  const KwMemFile* file = table->GetNamedBlob(kColorCodeBlobName);
  if (!file) return;
  const auto blob = ColorCodeBlob::Read(std::span(file->GetBuffer(), static_cast<size_t>(file->GetLength())),
                                        table->GetFieldCount());
  if (!blob) return;
  keyField = blob->keyField;
  transparencyIndex = blob->transparencyIndex;
  lineWidthIndex = blob->lineWidthIndex;
  storedColors = blob->colors;
}

void ColorByCodeLogic::WriteColorBlob() const {
  if (!table) return;
  ColorCodeBlob blob;
  blob.keyField = keyField;
  blob.transparencyIndex = transparencyIndex;
  blob.lineWidthIndex = lineWidthIndex;
  const size_t n = classColors.size();
  for (size_t i = 0; i < n; ++i)
    blob.colors.push_back(static_cast<int32_t>((static_cast<uint32_t>(classColors[i]) & 0xFFFFFF) |
                                               (i < classHidden.size() && classHidden[i] ? kHiddenColorBit : 0)));
  for (size_t i = n; i < storedColors.size(); ++i) blob.colors.push_back(storedColors[i]);
  const std::vector<uint8_t> bytes = blob.Write();
  auto file = std::make_unique<KwMemFile>();
  file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  table->SetNamedBlob(kColorCodeBlobName, std::move(file));
}

void ColorByCodeLogic::WriteSettings(const char16_t* path) const {
  KwWriteProfileInt(kColorByCodeSection, u"Cur", keyField, path);
  KwWriteProfileInt(kColorByCodeSection, u"TpMode", transparencyIndex, path);
  if (IsArcs()) KwWriteProfileInt(kColorByCodeSection, u"WMode", lineWidthIndex, path);
}

void ColorByCodeLogic::SaveData() const {
  WriteSettings();
  WriteColorBlob();
}

void ColorByCodeLogic::LoadSettings(const KwString& path) {
  const char16_t* file = path.c_str();
  keyField = KwGetProfileInt(kColorByCodeSection, u"Cur", 0, file);
  std::vector<int32_t> colors;
  for (int i = 1; i <= static_cast<int>(kMaxBlobWords); ++i) {
    const COLORREF c = KwGetProfileColor(kColorByCodeSection, KwFormat(u"COLLIST%d", i).c_str(), 0xFFFFFFFF, file);
    if (c > 0xFFFFFF) break;
    colors.push_back(static_cast<int32_t>(c));
  }
  if (!colors.empty()) storedColors = std::move(colors);
  transparencyIndex = KwGetProfileInt(kColorByCodeSection, u"TpMode", 0, file);
  lineWidthIndex = KwGetProfileInt(kColorByCodeSection, u"WMode", lineWidthIndex, file);
}

void ColorByCodeLogic::SaveSettings(const KwString& path) const {
  const char16_t* file = path.c_str();
  WriteSettings(file);
  int key = 1;
  for (int32_t c : classColors)
    KwWriteProfileColor(kColorByCodeSection, KwFormat(u"COLLIST%d", key++).c_str(), static_cast<COLORREF>(c) & 0xFFFFFF,
                        file);
  for (size_t i = classColors.size(); i < storedColors.size(); ++i)
    KwWriteProfileColor(kColorByCodeSection, KwFormat(u"COLLIST%d", key++).c_str(),
                        static_cast<COLORREF>(storedColors[i]) & 0xFFFFFF, file);
}

void ColorByCodeLogic::TakeRenderMainKey() {
  if (!table) return;
  for (int32_t f = 0; f < table->GetFieldCount(); ++f)
    if (table->GetField(f)->RenderKey) {
      keyField = f;
      return;
    }
}

void ColorByCodeLogic::ReadBackRules(RenderParams& rules, int32_t kind) {
  if (!table) return;
  std::map<KwString, KwString> codes;
  table->GetValueCodeMap(keyField, true, codes, nullptr);
  size_t position = 0;
  bool first = true;
  for (const auto& [text, raw] : codes) {
    const int32_t code = static_cast<int32_t>(KwWtol(raw.c_str()));
    COLORREF color = 0;
    int alpha = 0;
    if (kind == 1) {
      const ArcPen* pen = rules.GetArcPen(code, 1, nullptr);
      if (!pen) continue;
      color = pen->Color;
      alpha = pen->Alpha;
      if (first) lineWidthIndex = Round(pen->Width / 0.2);
    } else {
      const PolBrush* brush = rules.GetPolBrush(code, 1, nullptr);
      if (!brush) continue;
      color = brush->Color;
      alpha = brush->Alpha;
    }
    first = false;
    if (storedColors.size() <= position) storedColors.resize(position + 1);
    storedColors[position++] = static_cast<int32_t>(color & 0xFFFFFF);
    transparencyIndex = alpha == 255 ? 0 : Round(10 - alpha * 10.0 / 255);
  }
}

void ColorByCodeLogic::RebuildColors() {
  const size_t n = classTexts.size();
  classColors.assign(n, 0);
  classHidden.assign(n, 0);
  const int named = std::max(1, NamedColorCount());
  for (size_t i = 0; i < n; ++i) {
    if (i < storedColors.size()) {
      classColors[i] = static_cast<int32_t>(static_cast<uint32_t>(storedColors[i]) & 0xFFFFFF);
      classHidden[i] = (static_cast<uint32_t>(storedColors[i]) & kHiddenColorBit) ? 1 : 0;
    } else {
      classColors[i] = static_cast<int32_t>(NamedColor(static_cast<int>(i % static_cast<size_t>(named))));
    }
  }
}

int ColorByCodeLogic::CollectClasses(KwProgress* progress) {
  classTexts.clear();
  if (table && keyField >= 0 && keyField < table->GetFieldCount())
    table->GetDistinctValues(keyField, true, classTexts, 99999, progress);
  RebuildColors();
  return static_cast<int>(classTexts.size());
}

int32_t EnsureRenderField(VltDb& table, bool hide) {
  int32_t field = table.FindField(kRenderFieldName);
  if (field < 0) {
    if (!table.AddFieldNamed(kVltTypeInteger, kRenderFieldName, 0, 1)) return -1;
    field = table.GetFieldCount() - 1;
  }
  for (int32_t f = 0; f < table.GetFieldCount(); ++f) {
    table.GetField(f)->RenderKey = 0;
    if (hide) table.GetField(f)->RenderSubKey = 0;
  }
  VltDbField* render = table.GetField(field);
  render->RenderKey = 1;
  if (hide) render->Hide[0] = render->Hide[1] = 1;
  return field;
}

void InstallLayerRules(VltMgr& project, VltLayer& layer, int32_t kind, RenderParams* rules, const KwString& name) {
  std::unique_ptr<RenderParams> owned(rules);
  const KwString* renderName = layer.GetRenderName(kind);
  RenderParams* current = renderName ? project.FindRenderParams(renderName->c_str()) : nullptr;
  VltFolder<RenderParams>* root = project.GetRenderParamsFolder();
  const VltFolder<RenderParams>* found = current && root ? root->FindFolderOfItem(current->GetId()) : nullptr;
  VltFolder<RenderParams>* folder = found ? root->FindFolderById(found->GetId()) : nullptr;
  if (folder && folder->GetParent()) {
    // Replaced in the branch where the current set stands.
    while (RenderParams* same = folder->FindItemByTitle(name.c_str(), 9999)) {
      if (!root->RemoveItemById(same->GetId(), true)) break;
    }
    owned->SetName(name.c_str());
    folder->AddItem(owned.release());
    project.SetModified(1);
    layer.SetRenderName(kind, (folder->GetFolderPath() + name).c_str());
    return;
  }
  while (RenderParams* same = project.FindRenderParamsByName(name.c_str()))
    if (!project.RemoveRenderParams(static_cast<int32_t>(same->GetId()), false, true)) break;
  owned->SetName(name.c_str());
  project.AddRenderParams(owned.release());
  layer.SetRenderName(kind, name.c_str());
}

int ColorByCodeLogic::ApplyToLayer(VltMgr* project, VltLayer* layer, KwProgress*) {
  if (!table) return 0;
  const int32_t kind = table->GetItemKind();
  if (kind != 1 && kind != 3) return 0;
  return Apply(project, layer, kind);
}

int ColorByCodeLogic::Apply(VltMgr* project, VltLayer* layer, int32_t kind) {
  if (classColors.empty()) return 0;
  const int32_t renderField = EnsureRenderField(*table, true);
  if (renderField < 0) return 0;
  const KwString layerName = layer ? layer->GetName() : KwString();
  KwString name = u"@" + layerName + u"@Render";
  if (kind == 3) name += KwFormat(u"@%d", kind);
  const int alpha = Alpha(transparencyIndex);
  if (project && layer) {
    auto rules = std::make_unique<RenderParams>();
    for (size_t i = 0; i < classColors.size(); ++i) {
      const bool off = (i < classHidden.size() && classHidden[i]) || alpha == 0;
      const KwString text = classTexts[i].substr(0, 261);
      const int32_t code = static_cast<int32_t>(i + 1);
      if (kind == 1) {
        ArcPen pen{};
        pen.SetCaption(text);
        pen.Range0 = pen.Range1 = code;
        pen.Color = static_cast<COLORREF>(classColors[i]) & 0xFFFFFF;
        pen.Style = off ? 5u : 0x10000u;
        pen.Width = LineWidthMm(lineWidthIndex);
        pen.Alpha = static_cast<uint8_t>(alpha);
        rules->AddArcPens(&pen, 1, 1);
      } else {
        PolBrush brush{};
        brush.SetCaption(text);
        brush.Range0 = brush.Range1 = code;
        brush.Color = static_cast<COLORREF>(classColors[i]) & 0xFFFFFF;
        brush.Pattern = off ? PolBrush::kHollow : 0;
        brush.Alpha = static_cast<uint8_t>(alpha);
        rules->AddPolBrushes(&brush, 1, 1);
      }
    }
    InstallLayerRules(*project, *layer, kind, rules.release(), name);
  }
  std::map<KwString, int32_t> numbers;
  for (size_t i = 0; i < classTexts.size(); ++i) numbers.emplace(classTexts[i], static_cast<int32_t>(i + 1));
  for (int32_t r = 1; r <= table->GetCount(0); ++r) {
    if (!table->IsRecordAlive(r)) continue;
    KwString text;
    table->GetValueText(keyField, r, text, 1024, true);
    if (auto it = numbers.find(text); it != numbers.end()) table->SetInt(renderField, r, it->second);
  }
  return 1;
}

bool PrepareColorByCode(ColorByCodeLogic& dialog, VltLayer& layer, int32_t kind) {
  dialog.table = layer.GetDb(kind);
  if (!dialog.table) return false;
  dialog.TakeRenderMainKey();
  VltMgr* project = layer.GetOwner();
  const KwString* name = layer.GetRenderName(kind);
  if (project && name)
    if (RenderParams* current = project->FindRenderParams(name->c_str())) dialog.ReadBackRules(*current, kind);
  return true;
}

int FinishColorByCode(ColorByCodeLogic& dialog, VltLayer& layer) {
  VltMgr* project = layer.GetOwner();
  if (!dialog.ApplyToLayer(project, &layer, nullptr)) return 0;
  if (project && project->GetDispMode()) project->GetDispMode()->SetRenderChanged(1);
  return 1;
}

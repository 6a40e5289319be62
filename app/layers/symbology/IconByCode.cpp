#include "app/layers/symbology/IconByCode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/layers/symbology/ColorByCode.h"
#include "app/layers/symbology/SymbolNames.h"
#include "app/layers/symbology/SymbologyBlobs.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"

namespace {

constexpr int32_t kCodeShift = 10000;

int32_t Round(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

KwString Replace(KwStringView text, KwStringView from, KwStringView to) {
  KwString out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, from.size()) == from) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

IconByCodeLogic::IconByCodeLogic() {
  keyField = KwGetProfileInt(kIconByCodeSection, u"Cur", 0);
  iconSize = KwGetProfileDouble(kIconByCodeSection, u"FS", 3.0);
  sizeCheck = KwGetProfileInt(kIconByCodeSection, u"FSS", 0);
  for (int i = 1; i <= kMaxStoredIcons; ++i) {
    const int32_t id = KwGetProfileInt(kIconByCodeSection, KwFormat(u"SYMLIST%d", i).c_str(), -1);
    if (id < 0) break;
    storedIcons.push_back(id);
  }
}

void IconByCodeLogic::TakeRenderMainKey() {
  if (!table) return;
  for (int32_t f = 0; f < table->GetFieldCount(); ++f)
    if (table->GetField(f)->RenderKey) keyField = f;
}

void IconByCodeLogic::ReadSymbolBlob() {
  if (!table) return;
  const KwMemFile* file = table->GetNamedBlob(kSymbolCodeBlobName);
  if (!file) return;
  const auto blob = SymbolCodeBlob::Read(std::span(file->GetBuffer(), static_cast<size_t>(file->GetLength())),
                                         table->GetFieldCount());
  if (!blob) return;
  keyField = blob->keyField;
  sizeCheck = blob->sizeCheck;
  iconSize = blob->iconSize;
  storedIcons = blob->ids;
}

void IconByCodeLogic::WriteSymbolBlob() const {
  if (!table) return;
  SymbolCodeBlob blob;
  blob.keyField = keyField;
  blob.sizeCheck = sizeCheck;
  blob.iconSize = iconSize;
  blob.ids = rowIcons;
  const std::vector<uint8_t> bytes = blob.Write();
  auto file = std::make_unique<KwMemFile>();
  file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  table->SetNamedBlob(kSymbolCodeBlobName, std::move(file));
}

bool IconByCodeLogic::IsCodeField(int32_t field) const {
  const VltDbField* f = table ? table->GetField(field) : nullptr;
  return f && (f->RenderKey || f->Name == kIconFieldName);
}

int IconByCodeLogic::BuildRows(KwProgress* progress) {
  codeMode = 0;
  rowCodes.clear();
  rowTexts.clear();
  rowIcons.clear();
  if (!table || keyField < 0 || keyField >= table->GetFieldCount()) return 0;
  if (IsCodeField(keyField)) {
    std::map<int32_t, KwString> codes;
    const int32_t n = table->GetCount(0);
    for (int32_t r = 1; r <= n; ++r) {
      if (progress && r % 128 == 1 && progress->SetPos(r, n)) break;
      if (!table->IsRecordAlive(r)) continue;
      const int32_t code = table->GetInt(keyField, r);
      if (codes.count(code)) continue;
      KwString text;
      table->GetValueTextEx(keyField, r, text, 256, true);
      codes.emplace(code, std::move(text));
    }
    const bool stored = codes.size() == storedIcons.size();
    size_t k = 0;
    for (const auto& [code, text] : codes) {
      rowIcons.push_back(stored ? storedIcons[k] : code);
      rowCodes.push_back(code);
      rowTexts.push_back(text);
      ++k;
    }
    storedIcons = {-1};
    codeMode = 1;
    return static_cast<int>(rowIcons.size());
  }
  std::vector<int32_t> proposals;
  for (int i = 0; rules && i < rules->GetPntPatCount(); ++i)
    if (const PntPat* pat = rules->GetPntPat(i, 0, nullptr); pat && pat->Range0 > 0) proposals.push_back(pat->Range0);
  if (proposals.empty()) return 0;
  std::vector<KwString> classes;
  if (!table->GetDistinctValues(keyField, true, classes, 99999, progress)) return 0;
  if (KwGetProfileInt(kIconByCodeSection, u"SortItem", 1) != 0) std::sort(classes.begin(), classes.end());
  const bool stored = classes.size() == storedIcons.size();
  for (size_t k = 0; k < classes.size(); ++k) {
    const int32_t proposal = proposals[k % proposals.size()];
    rowIcons.push_back(stored ? storedIcons[k] : proposal);
    rowCodes.push_back(proposal);
    rowTexts.push_back(classes[k]);
  }
  return static_cast<int>(rowIcons.size());
}

void IconByCodeLogic::SaveData() {
  KwWriteProfileInt(kIconByCodeSection, u"Cur", keyField);
  KwWriteProfileDouble(kIconByCodeSection, u"FS", iconSize);
  KwWriteProfileInt(kIconByCodeSection, u"FSS", sizeCheck);
  WriteSymbolBlob();
  if (!table) return;
  int32_t target = table->FindField(targetField.c_str());
  if (target < 0) {
    if (!table->AddFieldNamed(kVltTypeInteger, targetField.c_str(), 0, 1)) return;
    target = table->GetFieldCount() - 1;
  }
  std::map<int32_t, int32_t> byCode;
  std::map<KwString, int32_t> byText;
  for (size_t k = 0; k < rowIcons.size(); ++k) {
    byCode.emplace(rowCodes[k], rowIcons[k]);
    byText.emplace(rowTexts[k], rowIcons[k]);
  }
  if (!rowIcons.empty() && keyField >= 0 && keyField < table->GetFieldCount()) {
    for (int32_t r = 1; r <= table->GetCount(0); ++r) {
      if (codeMode) {
        if (auto it = byCode.find(table->GetInt(keyField, r)); it != byCode.end()) table->SetInt(target, r, it->second);
      } else {
        KwString text;
        table->GetValueText(keyField, r, text, 1024, true);
        if (auto it = byText.find(text); it != byText.end()) table->SetInt(target, r, it->second);
      }
    }
  }
  for (int32_t f = 0; f < table->GetFieldCount(); ++f) table->GetField(f)->RenderKey = f == target ? 1 : 0;
}

void IconByCodeLogic::LoadSettings(const KwString& path) {
  const char16_t* file = path.c_str();
  keyField = KwGetProfileInt(kIconByCodeSection, u"Cur", 0, file);
  iconSize = KwGetProfileDouble(kIconByCodeSection, u"FS", 3.0, file);
  sizeCheck = KwGetProfileInt(kIconByCodeSection, u"FSS", 0, file);
  storedIcons.clear();
  for (int i = 1; i <= kMaxStoredIcons; ++i) {
    const int32_t id = KwGetProfileInt(kIconByCodeSection, KwFormat(u"SYMLIST%d", i).c_str(), -1, file);
    if (id < 0) break;
    storedIcons.push_back(id);
  }
}

void IconByCodeLogic::SaveSettings(const KwString& path) const {
  const char16_t* file = path.c_str();
  KwWriteProfileInt(kIconByCodeSection, u"Cur", keyField, file);
  KwWriteProfileDouble(kIconByCodeSection, u"FS", iconSize, file);
  KwWriteProfileInt(kIconByCodeSection, u"FSS", sizeCheck, file);
  for (int i = 1; i <= kMaxStoredIcons; ++i) {
    const KwString key = KwFormat(u"SYMLIST%d", i);
    if (static_cast<size_t>(i) <= rowIcons.size()) {
      KwWriteProfileInt(kIconByCodeSection, key.c_str(), rowIcons[size_t(i - 1)], file);
    } else if (KwGetProfileInt(kIconByCodeSection, key.c_str(), INT32_MIN, file) != INT32_MIN) {
      // Only keys that are there need deleting; the rest are absent already.
      KwWriteProfileString(kIconByCodeSection, key.c_str(), nullptr, file);
    }
  }
}

// ---- the command around the dialog

bool PrepareIconByCode(IconByCodeRun& run) {
  if (!run.layer) return false;
  run.table = run.layer->GetDb(run.kind);
  if (!run.table) return false;
  VltMgr* project = run.layer->GetOwner();
  VltMgr* system = VltMgr::GetSystemProject();
  const KwString* name = run.layer->GetRenderName(run.kind);
  run.own = nullptr;
  if (name && !name->empty()) {
    if (project) run.own = project->FindRenderParams(name->c_str());
    if (!run.own && system && project != system) {
      // The shared set of the system project is never changed here: the layer works on a
      // copy its own project keeps under the same name.
      if (RenderParams* shared = system->FindRenderParams(name->c_str()); shared && project) {
        std::unique_ptr<RenderParams> copy(RenderParams::Dup(shared));
        if (copy) {
          copy->SetName(shared->GetName().c_str());
          run.own = copy.get();
          project->AddRenderParams(copy.release());
        }
      }
    }
  }
  run.standard = system ? system->FindRenderParamsByName(kStandardIconSet) : nullptr;
  if (run.own == run.standard) run.own = nullptr;  // a layer of the system project itself
  run.merged = false;
  if (run.own && run.own->GetKeyInt(kStandardIconSet, 0) == 0) {
    for (int i = 0; i < run.own->GetPntPatCount(); ++i)
      if (PntPat* pat = run.own->GetPntPat(i, 0, nullptr); pat && pat->Range0 > 0)
        pat->Range0 = pat->Range1 = pat->Range0 + kCodeShift;
    for (int i = 0; run.standard && i < run.standard->GetPntPatCount(); ++i)
      if (const PntPat* pat = run.standard->GetPntPat(i, 0, nullptr); pat && pat->Range0 >= 0)
        run.own->AddPntPats(pat, 1, 0);
    run.own->SortPntPats(1);
    run.own->SetKeyInt(kStandardIconSet, 1);
    run.own->SetModified(1);
    run.merged = true;
  }
  run.rules = run.own ? run.own : run.standard;
  if (!run.rules) return false;

  VltDb& table = *run.table;
  run.iconField = table.FindField(kIconFieldName);
  if (run.iconField < 0)
    for (int32_t f = 0; f < table.GetFieldCount() && run.iconField < 0; ++f)
      if (table.GetField(f)->RenderKey) run.iconField = f;
  if (run.iconField < 0)
    for (int32_t f = 0; f < table.GetFieldCount() && run.iconField < 0; ++f)
      if (table.GetField(f)->Type == kVltTypeInteger) run.iconField = f;
  if (run.iconField >= 0) table.GetField(run.iconField)->RenderKey = 1;
  if (run.merged && run.iconField >= 0)
    for (int32_t r = table.GetCount(0); r >= 1; --r)
      if (const int32_t v = table.GetInt(run.iconField, r); v > 0) table.SetInt(run.iconField, r, v + kCodeShift);

  run.factorIndex = 1;
  if (const int32_t f = table.FindField(kIconFactorFieldName); f >= 0 && table.GetCount(0) >= 1)
    run.factorIndex = Round(table.GetDouble(f, 1) / 0.5) - 1;
  else if (const int32_t s = table.FindField(u"_iconSize"); s >= 0 && table.GetCount(0) >= 1)
    run.factorIndex = Round(table.GetDouble(s, 1) / 10) - 1;
  // A stored factor outside the four offered (0.5 to 2.0) shows as the nearest of them.
  run.factorIndex = std::clamp(run.factorIndex, 0, 3);
  return true;
}

KwString MatchUrlScheme(KwStringView base, KwStringView url) {
  const bool secureBase = base.find(u"https") != KwStringView::npos;
  const bool plainBase = !secureBase && base.find(u"http") != KwStringView::npos;
  const bool secureUrl = url.find(u"https") != KwStringView::npos;
  if (secureBase && !secureUrl && url.find(u"http") != KwStringView::npos) return Replace(url, u"http", u"https");
  if (plainBase && secureUrl) return Replace(url, u"https", u"http");
  return KwString(url);
}

void FinishIconByCode(IconByCodeRun& run, const IconByCodeLogic& dialog) {
  if (!run.table) return;
  VltDb& table = *run.table;
  const int32_t target = table.FindField(dialog.targetField.c_str());
  if (target >= 0 && run.iconField >= 0 && target != run.iconField) {
    for (int32_t r = table.GetCount(0); r >= 1; --r) table.SetInt(run.iconField, r, table.GetInt(target, r));
    table.GetField(run.iconField)->RenderKey = 1;
    for (int32_t f = table.GetFieldCount() - 1; f >= target; --f) table.DeleteField(f, 0);
  }
  KwString urlBase;
  if (run.standard) urlBase = run.standard->GetKey(u"URLBASE", u"");
  if (run.own && !urlBase.empty()) run.own->SetKey(u"URLBASE", urlBase.c_str());
  if (!run.own && run.standard && run.layer) run.layer->SetRenderName(run.kind, run.standard->GetName().c_str());

  int32_t factorField = table.FindField(kIconFactorFieldName);
  if (factorField < 0 && dialog.factorIndex != 1 && table.AddFieldNamed(kVltTypeReal, kIconFactorFieldName, 0, 1))
    factorField = table.GetFieldCount() - 1;
  if (factorField >= 0) {
    table.GetField(factorField)->RenderSubKey = 1;
    const double factor = IconByCodeLogic::FactorOf(dialog.factorIndex);
    for (int32_t r = table.GetCount(0); r >= 1; --r) table.SetDouble(factorField, r, factor);
    table.SetKeyInt(u"@SizeFactor", 1);
  }
  if (const int32_t urls = table.FindField(u"_iconUrl"); urls >= 0) {
    for (int32_t r = table.GetCount(0); r >= 1; --r) {
      KwString text;
      table.GetValueText(urls, r, text, 256, true);
      if (text.empty()) continue;
      table.SetValueText(urls, r, MatchUrlScheme(urlBase, text).c_str(), 0);
    }
  }
}

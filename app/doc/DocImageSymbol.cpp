// Pictures stored with the points of the current layer turned into point symbols: a copy of
// the layer whose points are drawn each with its own picture through a new rendering-parameter
// set of one pattern per point.
#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocViewDialogs.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/CTrHoundView.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr int32_t kPointKind = 4;

// The last field of the type, and the last other field marked as the render key; -1 when none.
void FindFields(const VltDb& table, int32_t& picture, int32_t& code) {
  picture = code = -1;
  for (int32_t f = 0; f < table.GetFieldCount(); ++f) {
    const VltDbField* field = table.GetField(f);
    if (!field) continue;
    if (field->Type == kVltTypeBlob) picture = f;
    else if (field->RenderKey) code = f;
  }
}

// The point's picture as a pattern with code k, or nothing when the point has none that loads.
std::unique_ptr<PntPat> PictureSymbol(const VltBlob& blob, int32_t k) {
  if (blob.GetType() != VltBlob::kTypeFiles) return nullptr;
  std::vector<KwString> written;
  const std::vector<int32_t> first = {0};
  // Packed names are reduced to plain file names and written into the program's own
  // temporary folder (an empty folder selects it).
  if (blob.ExtractFiles(KwString(), written, 0, &first) <= 0 || written.empty()) return nullptr;
  if (CTrHound2App* app = GetTrHound2App()) app->AddTempFile(written.front());
  std::unique_ptr<VltImage> image(VltImage::New());
  int32_t error = 0;
  if (!image || !image->LoadFile(written.front(), &error, nullptr) || !image->HasDib()) return nullptr;
  auto pattern = std::make_unique<PntPat>();
  pattern->Range0 = pattern->Range1 = k;
  pattern->Spot = PntPat::SpotPoint{double(image->GetWidth() / 2), double(image->GetHeight() / 2)};
  pattern->Factor = 1.0f;
  // The pixels travel with the pattern, not a path to the temporary file.
  PntPat::SetImage(pattern.get(), std::make_shared<std::vector<uint8_t>>(image->DetachDib()));
  return pattern;
}

}  // namespace

int32_t CTrHoundDoc::OnImageToSymbol(const std::vector<KwString>& /*args*/) {
  VltLayer* source = m_mgr ? m_mgr->GetCurrentLayer() : nullptr;
  if (!source) return -2;
  const KwString name = source->GetName();
  std::unique_ptr<VltLayer> copy = source->Dup(1);
  VltDb* table = copy ? copy->GetDb(kPointKind) : nullptr;
  int32_t pictureField = -1, codeField = -1;
  if (table) FindFields(*table, pictureField, codeField);
  if (pictureField < 0 || codeField < 0) return -3;

  auto params = std::make_unique<RenderParams>();
  CMainProgress progress;
  progress.Begin(0x11, 1, -1, -1, -1);
  const int32_t count = table->GetCount(0);
  int32_t converted = 0;
  for (int32_t k = 1; k <= count; ++k) {
    if (progress.StepTo(k, count)) break;
    if (!copy->IsItemAlive(kPointKind, k)) continue;
    _DBFIELD_DATA cell;
    if (!table->GetValueRef(pictureField, k, cell, 10)) {
      progress.End();
      AppMessageBox(KwFormat(u"点 %d の画像データを読み出せませんでした", k), 0x30, 0);
      return 0;
    }
    // A point without a picture has nothing to convert.
    if (!cell.ValuePtr || cell.IsNull || cell.ValueLength == 0) continue;
    const VltBlob blob = VltBlob::View(cell.ValuePtr, cell.ValueLength);
    std::unique_ptr<PntPat> pattern = PictureSymbol(blob, k);
    if (!pattern) continue;
    params->AddPntPats(pattern.get(), 1, 0);
    table->SetInt(codeField, k, k);
    ++converted;
  }
  progress.End();
  if (converted == 0) {
    AppMessageBox(KwFormat(u"現在の編集レイヤー[%s] に有効な画像登録データはありません", name), 64, 0);
    return 0;
  }
  const KwString target = name + u"_P";
  copy->SetName(target.c_str());
  for (int32_t f = 0; f < table->GetFieldCount(); ++f)
    if (VltDbField* field = table->GetField(f)) field->RenderSubKey = 0;
  params->SortPntPats(1);
  params->SetName(target.c_str());
  copy->SetRenderName(kPointKind, target.c_str());
  VltLayer* added = copy.get();
  if (!m_mgr->AddLayer(copy.release())) return 0;
  if (RenderParams* old = m_mgr->FindRenderParamsByName(target.c_str()))
    m_mgr->RemoveRenderParams(int32_t(old->GetId()), false, true);
  m_mgr->AddRenderParams(params.release());
  if (CTrHoundDocFrame* frame = GetFrame()) frame->RebuildLayerTree();
  RedrawViews(1);
  const KwString question = KwFormat(
      u"%d 点　の画像シンボル表示のレイヤーを作りました\r\n続いて画像シンボル点の移動処理をしますか？\r\n", converted);
  if (AppMessageBox(question, 4, 0) == IDYES) {
    m_mgr->SetCurrentLayer(int32_t(added->GetId()), false);
    if (CTrHoundView* view = GetActiveView())
      if (CTrHoundViewHost* host = view->GetHost()) host->PostFrameCommand(41550);
  }
  return 1;
}

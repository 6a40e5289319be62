// The two drawing families of the document: drawing shapes (sketches kept as shape sets of the
// project, drawn with the shape tool) and overlay drawing (ordinary items drawn into the edit
// layer): their pastes from the clipboard, delete-all and the circles with a given radius.
#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocSmallCommands.h"
#include "app/doc/DocViewDialogs.h"
#include "app/shell/AppMessages.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwClipboardAccess.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeUndo.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr char16_t kNoClipboardData[] = u"クリップボードに有効なデータがありません";
constexpr char16_t kNothingPasted[] = u"クリップボードに有効なデータがありませんでした";
constexpr double kMinSpan = 1.0 / 60;  // a minute of arc

// Drawing-shape set `index` of the project; a new empty one titled "作図情報" when it is
// missing and `create` is set.
TRShape* ShapeSet(VltMgr& mgr, int32_t index, bool create) {
  if (auto* set = dynamic_cast<TRShape*>(mgr.FindShape(index, true))) return set;
  if (!create) return nullptr;
  auto set = std::make_unique<TRShape>();
  set->SetName(u"作図情報");
  TRShape* made = set.get();
  if (!mgr.AddShape(set.release())) return nullptr;
  return made;
}

bool Inside(const _FRECT& inner, const _FRECT& outer) {
  return inner.minx >= outer.minx && inner.maxx <= outer.maxx && inner.miny >= outer.miny && inner.maxy <= outer.maxy;
}

bool Merged(bool first, _FRECT& into, const _FRECT& r) {
  if (first) into = r;
  else into.Union(r);
  return false;
}

// The radius asked for a circle of kind 51 or 61: the argument text, or empty on Cancel.
bool AskRadius(int32_t kind, KwString& text) {
  const auto& ask = GetDocViewDialogs().radiusDialog;
  double value = 0;
  int32_t unit = 0;
  const bool marker = kind == 61;
  if (!ask || !ask(marker, value, unit)) return false;
  if (!marker && unit == 1) value *= 1000;
  text = KwFormat(u"%.2f", value);
  return true;
}

void RefreshPanel(CTrHoundDoc& doc) {
  if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->RebuildLayerTree();
}

bool AskYes(const char16_t* question) { return AppMessageBox(question, 4, 0) == IDYES; }

}  // namespace

void WidenToAMinute(_FRECT& r) {
  const _FPOINT c = r.GetCenter();
  if (r.maxx - r.minx < kMinSpan) {
    r.minx = c.x - kMinSpan / 2;
    r.maxx = c.x + kMinSpan / 2;
  }
  if (r.maxy - r.miny < kMinSpan) {
    r.miny = c.y - kMinSpan / 2;
    r.maxy = c.y + kMinSpan / 2;
  }
}

bool LonLatRectToView(CTrHoundView& view, const _FRECT& lonLat, _FRECT& out) {
  VltLayer* layer = view.GetCurrentLayer();
  _FPOINT a{}, b{};
  if (!layer || !layer->LonLatToNative(_FPOINT{lonLat.minx, lonLat.miny, 0}, a) ||
      !layer->LonLatToNative(_FPOINT{lonLat.maxx, lonLat.maxy, 0}, b))
    return false;
  out = _FRECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

int32_t CTrHoundDoc::OnDrawShape(int32_t kind, int32_t setIndex, std::vector<KwString> args) {
  if (kind == 91 || kind == 92) {
    if (kind == 91) TRShapeUndo::Undo();
    else TRShapeUndo::Redo();
    RefreshPanel(*this);
    RedrawViews(1);
    return 1;
  }
  EndAllMouseTools();
  if (!m_mgr) return -2;
  int32_t element = 0;
  if (kind == 93) {
    std::unique_ptr<TRShape> pasted = TRShape::PasteFromClipboard();
    if (!pasted) {
      AppMessageBox(kNoClipboardData, 64, 0);
      return -3;
    }
    TRShape* target = ShapeSet(*m_mgr, setIndex, true);
    if (!target) return -3;
    TRShapeUndo::BeginStep(u"クリップボード貼付");
    _FRECT bounds{};
    bool first = true;
    for (int32_t i = 1; i <= pasted->GetElementCount(); ++i) {
      TRShape::TRElm* elm = pasted->GetVisibleElement(i);
      if (!elm) continue;
      _FRECT r{};
      const bool hasBounds = elm->GetBounds(r) != 0;
      element = target->AddElement(elm->Clone());
      TRShape::RecordUndoAdd(*target, element);
      if (hasBounds) first = Merged(first, bounds, r);
    }
    pasted.reset();
    if (element == 0) {
      AppMessageBox(kNothingPasted, 64, 0);
      return 1;
    }
    WidenToAMinute(bounds);
    target->SetModified(1);
    if (CTrHoundView* view = GetActiveView()) {
      _FRECT shown{}, wanted{};
      if (LonLatRectToView(*view, bounds, wanted) && !(view->GetViewBounds(shown) && Inside(wanted, shown)))
        view->ZoomToRect(wanted, false);
    }
    RefreshPanel(*this);
    RedrawViews(0);
    kind = 9;
  } else if (kind == 99) {
    if (!AskYes(u"作図情報を全て削除しますがよろしいですか？")) return 1;
    int32_t count = 0;
    while (m_mgr->FindShape(count, true)) ++count;
    for (int32_t i = count - 1; i >= 0; --i) m_mgr->RemoveShape(i, true, true);
    RefreshPanel(*this);
    RedrawViews(0);
    return 1;
  } else if (kind == 51 || kind == 61) {
    KwString radius;
    if (!AskRadius(kind, radius)) return 9;
    args.push_back(radius);
    kind /= 10;
  }
  TRShape* target = ShapeSet(*m_mgr, setIndex, true);
  if (!target) return -3;
  args.insert(args.begin(), {KwFormat(u"%d", int32_t(target->GetId())), KwFormat(u"%d", element)});
  return SetTrackTool(u"VltTrackTRShape2", args, kind);
}

int32_t CTrHoundDoc::OnDraw2Shape(int32_t kind, std::vector<KwString> args) {
  if (kind == 99) {
    if (!AskYes(u"上載せ情報を全て削除しますがよろしいですか？")) return 1;
    ClearOverlayFolders();
    return 1;
  }
  VltLayer* edit = m_nEditLayerId != 0 && m_mgr ? m_mgr->GetLayerById(uint32_t(m_nEditLayerId)) : nullptr;
  if (!edit) return -1;
  EndAllMouseTools();
  if (kind == 51 || kind == 61) {
    KwString radius;
    if (!AskRadius(kind, radius)) return 9;
    args.push_back(radius);
    kind /= 10;
  }
  int32_t itemKind = 0, itemCount = 0;
  if (kind == 93) {
    std::unique_ptr<VltLayer> imported;
    KwClipboardAccess* clipboard = KwFindClipboardAccess();
    const uint32_t format = g_cfTrShape();
    const auto& read = GetDocViewDialogs().readGeoJsonLayer;
    if (clipboard && format != 0 && read)
      if (std::optional<std::vector<uint8_t>> bytes = clipboard->GetData(format)) imported = read(*bytes);
    if (!imported) {
      AppMessageBox(kNoClipboardData, 64, 0);
      return -3;
    }
    _FRECT extent{};
    const int32_t counted = imported->GetExtent(0, false, 0, extent);
    edit->Merge(imported.get(), 255, nullptr);
    if (imported->HasPols()) {
      itemKind = 3;
      itemCount = edit->GetItemCount(3);
    } else if (imported->HasArcs()) {
      itemKind = 1;
      itemCount = edit->GetItemCount(1);
    } else if (imported->HasPnts()) {
      itemKind = 4;
      itemCount = edit->GetItemCount(4);
    }
    imported.reset();
    if (counted <= 0) {
      AppMessageBox(kNothingPasted, 64, 0);
      return 1;
    }
    WidenToAMinute(extent);
    edit->SetModified(1);
    if (CTrHoundView* view = GetActiveView()) {
      _FRECT wanted{};
      if (LonLatRectToView(*view, extent, wanted)) view->ZoomToRect(wanted, false);
    }
    RefreshPanel(*this);
    RedrawViews(0);
    kind = 9;
  }
  if (edit->GetStatus() == 0) {
    edit->SetStatus(1);
    RedrawViews(0);
    RefreshPanel(*this);
  }
  args.insert(args.begin(), {KwFormat(u"%d", itemKind), KwFormat(u"%d", itemCount), u"0",
                             KwFormat(u"%d", m_nEditLayerId), u"one"});
  return SetTrackTool(u"VltTrackDraw2", args, kind);
}

void CTrHoundDoc::ClearOverlayFolders() {
  if (!m_mgr) return;
  auto clear = [](auto* root) {
    if (!root) return;
    for (int32_t i = root->GetChildCount() - 1; i >= 0; --i) root->RemoveFolderAt(i, true);
  };
  clear(m_mgr->GetLayerRoot());
  clear(m_mgr->GetDbFolder());
  clear(m_mgr->GetPictureFolder());
  clear(m_mgr->GetRenderParamsFolder());
  if (auto* tiles = dynamic_cast<VltCJBK*>(m_mgr->GetCJBK())) tiles->tileLinks.clear();
  RefreshPanel(*this);
  RedrawViews(0);
}

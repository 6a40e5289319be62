#include "ui/colour/wx/KwColorBarWnd.h"

#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/KwColorButton.h"

namespace {
KwColorPopupModel BarModel(const KwColorBar& bar) {
  KwColorPopupModel model;
  model.columns = 10;
  model.documentTitle = bar.DocumentTitle();
  model.documentColors = bar.DocumentColors();
  model.other = true;
  model.otherText = KwUserLanguageIsJapanese() ? u"その他" : u"Other";
  return model;
}

KwColorBar LoadedBar(int page) {
  KwColorBar bar;
  bar.SetDialogPage(page);
  bar.LoadDocumentColors();
  return bar;
}
}  // namespace

KwColorBarWnd::KwColorBarWnd(wxWindow* parent, wxWindowID id, int dialogPage)
    : KwColorGridWnd(parent, id, BarModel(LoadedBar(dialogPage))), m_bar(LoadedBar(dialogPage)) {
  SetName(KwToWx(kClassName));
  onPick = [this](const KwColorPopupItem& item) { OnPick(item); };
}

bool KwColorBarWnd::EnsureWindowClass() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(kClassName))
    controls.Register(kClassName, [](wxWindow* parent, int id, const wxSize&) -> wxWindow* {
      return new KwColorBarWnd(parent, id);
    });
  return true;
}

void KwColorBarWnd::SetColor(COLORREF color) {
  m_color = color;
  SetSelected(color);
}

void KwColorBarWnd::OnPick(const KwColorPopupItem& item) {
  COLORREF color = item.color;
  if (item.kind == KwColorPopupItem::kOther) {
    COLORREF chosen = m_color == kKwNoColor ? 0 : m_color;
    if (m_bar.RunColorDialog(chosen, chosen) != 1) return;
    color = chosen;
  }
  SetColor(color);
  KwSendToParent(this, KwCommandMessage(KwTableIdOf(GetId()), BN_CLICKED));
}

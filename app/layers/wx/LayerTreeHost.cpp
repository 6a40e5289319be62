#include "app/layers/wx/LayerTreeHost.h"

#include "app/attrdb/wx/CDbFieldSetup.h"
#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/layers/symbology/wx/CMakeColorCDDlg.h"
#include "app/layers/symbology/wx/CMakeSymbolCDDlg.h"
#include "app/layers/wx/LayerTreeDialogs.h"
#include "app/shell/AppMessages.h"
#include "app/shell/HtmlViewDlg.h"
#include "app/tools/KwTrack.h"
#include "app/view/CTrHoundView.h"

namespace {

class DocTreeHost : public LtCommandHost {
 public:
  DocTreeHost(CTrHoundDoc& doc, std::function<CTrHoundView*()> activeView, wxWindow* parent)
      : m_doc(doc), m_activeView(std::move(activeView)), m_parent(parent) {}

  bool RunDocEntry(KwStringView entry, int32_t value, int32_t value2, std::vector<KwString> args,
                   int32_t* result) override {
    const DocCommandHandler* handler = FindDocCommandHandler(entry);
    if (!handler || !*handler) return false;
    DocCommandCall call{0, value, value2, std::move(args)};
    const int32_t r = (*handler)(m_doc, call);
    if (result) *result = r;
    return true;
  }
  void SetEditLayerId(uint32_t id) override { m_doc.m_nEditLayerId = int32_t(id); }
  void ResetDocument() override { m_doc.ResetTitleAndData(); }
  bool GetViewBounds(_FRECT& out) override {
    CTrHoundView* view = m_activeView ? m_activeView() : nullptr;
    return view && view->GetViewBounds(out);
  }
  void ZoomToRect(const _FRECT& world) override {
    if (CTrHoundView* view = m_activeView ? m_activeView() : nullptr) view->ZoomToRect(world, false);
  }
  void EndAllTools() override { KwTrack::EndAll(); }
  int32_t SetTrackTool(KwStringView toolClass, const std::vector<KwString>& args, int32_t mode) override {
    return m_doc.SetTrackTool(toolClass, args, mode);
  }
  bool AskTitle(const KwString& initial, KwString& out) override {
    // The title dialog answers 1 only for a changed text; an unchanged one renames nothing.
    return ::AskTitle(initial, out) != 0;
  }
  void ShowHtml(const KwString& html) override { ShowHtmlView(html); }
  int32_t EditLayerFields(VltLayer* layer, int32_t kind) override { return ::EditLayerFields(layer, kind, m_parent); }
  int32_t RunLayerFont(VltLayer* layer) override { return RunLayerFontDialogWx(layer, m_parent); }
  int32_t RunColorByCode(VltLayer* layer, int32_t kind) override { return RunColorByCodeDialog(layer, kind, m_parent); }
  int32_t RunIconByCode(VltLayer* layer, int32_t kind) override { return RunIconByCodeDialog(layer, kind, m_parent); }

 private:
  CTrHoundDoc& m_doc;
  std::function<CTrHoundView*()> m_activeView;
  wxWindow* m_parent;
};

}  // namespace

std::shared_ptr<LtCommandHost> MakeDocTreeHost(CTrHoundDoc& doc, std::function<CTrHoundView*()> activeView,
                                               wxWindow* parent) {
  return std::make_shared<DocTreeHost>(doc, std::move(activeView), parent);
}

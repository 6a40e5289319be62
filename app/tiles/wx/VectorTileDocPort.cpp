// The vector tile download over the document and its windows, and its registration with the
// document's dispatcher (ids 41111-41139, the command's index as the table's value).
#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "app/tiles/VectorTileDownload.h"
#include "app/tiles/wx/TileDialogs.h"
#include "app/tiles/wx/VectorTileCommands.h"
#include "app/view/CTrHoundView.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40;
constexpr uint32_t kYesNoQuestion = 0x4 | 0x20;
constexpr int kIdYes = 6;

class DocVectorTilePort : public VectorTileDocPort {
 public:
  explicit DocVectorTilePort(CTrHoundDoc& doc) : m_doc(doc) {}

  VltMgr* Project() override { return m_doc.GetMgr(); }
  VltMgr* AppProject() override { return VltMgr::GetSystemProject(); }
  bool ViewCornersLonLat(_FPOINT out[4]) override {
    CTrHoundView* view = m_doc.GetActiveView();
    _ROTRECT rect;
    if (!view || !view->GetViewRotRect(rect)) return false;
    rect.GetCorners(out);
    // The view is in the current layer's system; the tiles are numbered in degrees.
    VltLayer* layer = view->GetCurrentLayer();
    if (!layer || layer->IsDegree()) return true;
    for (int i = 0; i < 4; ++i) {
      _FPOINT lonLat;
      if (!layer->NativeToLonLat(out[i], lonLat)) return false;
      out[i] = lonLat;
    }
    return true;
  }
  void Message(const KwString& text) override { AppMessageBox(text, kInfoIcon, 0); }
  bool AskYesNo(const KwString& text) override { return AppMessageBox(text, kYesNoQuestion, 0) == kIdYes; }
  void Popup(const KwString& text) override { ShowPopupMessage(text, kInfoIcon, 4); }
  KwProgress* Progress() override { return &m_progress; }
  void Redraw() override {
    if (CTrHoundDocFrame* frame = m_doc.GetFrame()) frame->RebuildLayerTree();
    m_doc.RedrawViews(0);
  }

 private:
  CTrHoundDoc& m_doc;
  CMainProgress m_progress;
};

}  // namespace

void RegisterVectorTileCommandHandlers() {
  RegisterDocCommandHandler(u"OnGetVectorTiles", [](CTrHoundDoc& doc, DocCommandCall& call) {
    DocVectorTilePort port(doc);
    return OnGetVectorTiles(port, call.value);
  });
}

#pragma once
// The single-document template: the document, the main frame's map views and their link,
// and the slots through which the application and the frame reach them. The application
// object keeps one, installs its slots before the frame is made and attaches the frame once
// it exists.
#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "ui/base/KwCommandRouter.h"

class CMainFrame;
class CTrHound2App;
class LayersBar2;
class TrHoundViewWnd;
class VltTrackServices;
class wxWindow;

class TrHoundDocTemplate : public CTrHoundDocFrame {
 public:
  explicit TrHoundDocTemplate(CTrHound2App& app);
  ~TrHoundDocTemplate() override;

  // Fills the application's document slots (open by path, open or import) and the main
  // frame's view and document slots. Call before the frame is made.
  void InstallSlots();
  // Starts the new document and sets up the views the frame made; the document's and the
  // views' commands join the frame's router, and closing the frame asks to save first.
  void AttachFrame(CMainFrame* frame);
  CTrHoundDoc& Doc() { return *m_doc; }
  // The map view window of pane 0 (main) or 1 (sub); null when not made.
  TrHoundViewWnd* ViewWindow(int index) const { return m_views[index == 0 ? 0 : 1]; }

  // CTrHoundDocFrame
  void TitleChanged(const KwString& title) override;
  void AddToRecentFiles(const KwString& path) override;
  void RebuildLayerTree() override;
  void RefreshLayers() override;
  void AddTileLinkItem(int32_t value) override;
  bool SetSplit(bool on) override;
  bool IsSplit() override;
  void SetPaneText(int32_t pane, const KwString& text) override;
  CTrHoundView* GetActiveMapView() override;
  bool GetPlacement(DocFramePlacement& out) override;
  void SetPlacement(const DocFramePlacement& placement) override;
  RECT VirtualScreen() override;
  bool IsLayersPanelShown() override;
  bool IsIndexMapShown() override;
  int32_t IndexMapSize() override;
  void ShowLayersPanel(bool show) override;
  void ShowCommandPopup(const std::vector<DocMenuItem>& items, uint32_t id) override;

 private:
  wxWindow* CreateView(wxWindow* parent, int index);

  CTrHound2App& m_app;
  std::unique_ptr<CTrHoundDoc> m_doc;
  CMainFrame* m_frame = nullptr;
  TrHoundViewWnd* m_views[2] = {};
  LayersBar2* m_layers = nullptr;
  CTrHoundView* m_active = nullptr;
  KwCommandTable m_docCommands;
  KwCommandTable m_viewCommands;
  std::unique_ptr<VltTrackServices> m_previousServices;
};

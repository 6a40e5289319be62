#pragma once
// The single-document template: the document, the main frame's map view and their link,
// and the application's slots that open project files through them. The application object
// keeps one; the frame calls AttachFrame once its view area exists.
#include <memory>

#include "app/doc/CTrHoundDoc.h"
#include "ui/base/KwCommandRouter.h"

class CTrHound2App;
class VltTrackServices;
class TrHoundViewWnd;
class wxFrame;
class wxWindow;

class TrHoundDocTemplate : public CTrHoundDocFrame {
 public:
  explicit TrHoundDocTemplate(CTrHound2App& app);
  ~TrHoundDocTemplate() override;

  // Fills the application's document slots (open by path, open or import from the command
  // line).
  void InstallSlots();
  // Makes the map view in `viewArea` (filling it) for the frame and starts a new document;
  // the document's and the view's commands join the frame's router when one is given.
  TrHoundViewWnd* AttachFrame(wxFrame* frame, wxWindow* viewArea, KwCommandRouter* router = nullptr);
  CTrHoundDoc& Doc() { return *m_doc; }
  TrHoundViewWnd* ViewWindow() const { return m_view; }

  // CTrHoundDocFrame
  void TitleChanged(const KwString& title) override;
  void AddToRecentFiles(const KwString& path) override;
  CTrHoundView* GetActiveMapView() override;
  bool GetPlacement(DocFramePlacement& out) override;
  void SetPlacement(const DocFramePlacement& placement) override;
  RECT VirtualScreen() override;

 private:
  CTrHound2App& m_app;
  std::unique_ptr<CTrHoundDoc> m_doc;
  wxFrame* m_frame = nullptr;
  TrHoundViewWnd* m_view = nullptr;
  KwCommandRouter* m_router = nullptr;
  KwCommandTable m_docCommands;
  KwCommandTable m_viewCommands;
  std::unique_ptr<VltTrackServices> m_previousServices;
};

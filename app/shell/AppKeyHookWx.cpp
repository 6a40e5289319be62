// The window-system side of the program-wide keys: the application's event filter feeds
// AppKeyHook, and the snapshot captures with the program's capture source and copies
// through the desktop clipboard.
#include "app/shell/AppKeyHookWx.h"

#include <chrono>
#include <filesystem>
#include <set>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "app/shell/AppKeyHook.h"
#include "app/shell/CTrHound2App.h"
#include "app/tools/KwTrack.h"
#include "foundation/KwTempFile.h"
#include "platform/KwLastError.h"
#include "raster/files/ScreenCaptureDib.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageClipboard.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/wx/KwWxKeys.h"

namespace {

// The clipboard sink of the image copies: every form in one replacement of the clipboard,
// the picture as PNG (what other programs on this desktop read), the program's own forms
// under their registered names.
class WxClipboardSink : public VltClipboardSink {
 public:
  bool SetForms(const VltClipboardForms& forms) override {
    auto* composite = new wxDataObjectComposite();
    if (!forms.dib.empty()) {
      std::optional<gfx::Bitmap> picture = gfx::Bitmap::FromPackedDib(forms.dib.data(), forms.dib.size());
      const std::vector<uint8_t> png = picture ? KwEncodePng(*picture) : std::vector<uint8_t>();
      if (!png.empty()) {
        auto* object = new wxCustomDataObject(wxDataFormat(wxString("image/png")));
        object->SetData(png.size(), png.data());
        composite->Add(object, true);
      }
    }
    for (const auto& [id, bytes] : forms.formats) {
      // Registered formats are the desktop's atoms (KwWxRegisterClipboardFormat).
      auto* object =
          new wxCustomDataObject(wxDataFormat(reinterpret_cast<wxDataFormat::NativeFormat>(static_cast<uintptr_t>(id))));
      object->SetData(bytes.size(), bytes.data());
      composite->Add(object);
    }
    if (!wxTheClipboard->Open()) {
      delete composite;
      KwSetLastError(kKwErrNotAvailable, u"the clipboard could not be opened");
      return false;
    }
    const bool done = wxTheClipboard->SetData(composite);
    wxTheClipboard->Close();
    return done;
  }
};

struct KeyHookState {
  std::unique_ptr<AppKeyHook> hook;
  WxClipboardSink clipboard;
  std::string privateTemp;  // created at the first snapshot saved to a file
  CTrHound2App* app = nullptr;
  std::set<int> keysDown;  // toolkit key codes pressed and not yet released
};

KeyHookState& State() {
  static KeyHookState state;
  return state;
}

// The window and every window inside it painted again.
void RefreshAll(wxWindow* window) {
  window->Refresh(true);
  for (wxWindow* child : window->GetChildren()) RefreshAll(child);
}

uint32_t Ticks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

wxTopLevelWindow* MainWindow() {
  auto* main = dynamic_cast<wxTopLevelWindow*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  return main && main->IsShown() && !main->IsBeingDeleted() ? main : nullptr;
}

std::unique_ptr<VltImage> Capture(AppSnapshotTarget target) {
  wxTopLevelWindow* main = MainWindow();
  if (!main) return nullptr;
  PackedDib dib;
  if (target == AppSnapshotTarget::Screen) {
    dib = CaptureWindowDib(nullptr, 0);
  } else {
    wxWindow* window = main;
    if (target == AppSnapshotTarget::ActiveWindow)
      if (wxWindow* active = wxGetActiveWindow())
        if (wxWindow* top = wxGetTopLevelParent(active)) window = top;
    const wxRect r = window->GetScreenRect();
    const RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
    dib = CaptureWindowDib(&rect, 0);
  }
  if (dib.empty()) return nullptr;
  auto image = std::make_unique<VltImage>();
  image->SetDib(std::move(dib));
  image->SetResolution(VltGetCaptureSource() ? VltGetCaptureSource()->Dpi() : 96);
  return image;
}

// A folder of this run only this user can read, under the temporary folder.
KwString PrivateTempFolder() {
  KeyHookState& s = State();
  if (s.privateTemp.empty()) {
    // The program's temporary folder is already this process's own (mode 0700).
    const KwString temp = KwGetTempFolder();
    if (temp.empty()) return KwString();
    KwString name;
    KwMakeTempName(name, temp.c_str(), u"snapshot", u"");
    std::error_code error;
    const std::filesystem::path folder(KwUtf16ToUtf8(name));
    if (name.empty() || !std::filesystem::create_directory(folder, error)) return KwString();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    s.privateTemp = folder.string() + "/";
  }
  return KwUtf8ToUtf16(s.privateTemp);
}

bool Snapshot(int vk, AppSnapshotTarget target) {
  wxBusyCursor wait;
  AppSnapshotServices services;
  services.capture = Capture;
  services.privateTempFolder = PrivateTempFolder;
  services.addTempFile = [](const KwString& path) {
    if (State().app) State().app->AddTempFile(path);
  };
  services.printImage = AppSnapshotPrinter();
  return AppSaveScreenSnapshot(vk, target, services);
}

}  // namespace

std::function<bool(const KwString&)>& AppSnapshotPrinter() {
  static std::function<bool(const KwString&)> printer;
  return printer;
}

void AppInstallKeyHookSlots(CTrHound2App& app) {
  app.Slots().installKeyboardHook = [&app] {
    KeyHookState& s = State();
    s.app = &app;
    AppKeyHook::Services services;
    services.toolKey = [](int vk) {
      KwTrack* tool = KwTrack::GetActive();
      return tool ? int(tool->OnKey(uint32_t(vk))) : 0;
    };
    services.redrawMainWindow = [] {
      if (wxTopLevelWindow* main = MainWindow()) RefreshAll(main);
    };
    services.snapshot = Snapshot;
    services.ticks = Ticks;
    s.hook = std::make_unique<AppKeyHook>(std::move(services));
    VltSetClipboardSink(&s.clipboard);
    return true;
  };
  app.Slots().removeKeyboardHook = [] {
    KeyHookState& s = State();
    s.hook.reset();
    if (VltGetClipboardSink() == &s.clipboard) VltSetClipboardSink(nullptr);
    s.app = nullptr;
    return true;
  };
}

void AppRemovePrivateTempFolder() {
  KeyHookState& s = State();
  if (!s.privateTemp.empty()) ::rmdir(s.privateTemp.c_str());  // its files went with the temporary-file list
  s.privateTemp.clear();
}

int AppFilterKeyEvent(wxEvent& event) {
  KeyHookState& s = State();
  if (!s.hook) return wxApp::Event_Skip;
  // A repeat is a press with no release since the last press of that key. The toolkit's own
  // flag also marks a fresh press whose earlier release it did not deliver to the same
  // window, and F5 would then be ignored.
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_KEY_UP) {
    s.keysDown.erase(static_cast<wxKeyEvent&>(event).GetKeyCode());
    return wxApp::Event_Skip;
  }
  if (type == wxEVT_KILL_FOCUS) {
    s.keysDown.clear();  // the releases go to another program now
    return wxApp::Event_Skip;
  }
  if (type != wxEVT_KEY_DOWN) return wxApp::Event_Skip;
  auto& key = static_cast<wxKeyEvent&>(event);
  const bool repeat = !s.keysDown.insert(key.GetKeyCode()).second;
  AppKeyPress press;
  press.vk = KwVirtualKeyOf(key.GetKeyCode());
  if (press.vk == 0) return wxApp::Event_Skip;
  press.repeat = repeat;
  press.alt = key.AltDown();
  press.shift = key.ShiftDown();
  press.ctrl = key.ControlDown();
  return s.hook->OnKeyDown(press) ? wxApp::Event_Processed : wxApp::Event_Skip;
}

#pragma once
// Links of the map's point items: files packed into BLOB fields and the texts of link fields
// (a file or a web address), opened from a click on the map or on a link of the attribute
// tooltip; KML and KMZ files on the web are downloaded and imported into the project.
//
// A project may come from anyone, so its links are gated: web addresses open in the browser;
// a local file opens only when it exists, is of a known data type (pictures, PDF, office and
// text documents, KML) and is not executable, and only after the user agreed to the question
// that names it. Packed files are unpacked into a fresh private folder under their base names.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/layer/VltLayerItems.h"
#include "platform/CFile.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CTrHoundView;
class VltDb;
class VltMgr;
class VltLayer;
class VltDispMode;

struct ViewLinkServices {
  // Shows a picture in the image viewer; false when it cannot (the file is then gated and
  // handed to the desktop). None: no viewer.
  std::function<bool(const KwString& path, const KwString& title)> showImage;
  // Asks the user; none: a yes/no message box.
  std::function<bool(const KwString& question)> confirm;
  // Opens a web address or a file with the desktop's program; none: the UI services' launcher.
  std::function<bool(const KwString& target)> open;
  // Files to delete when the program ends.
  std::function<void(const std::vector<KwString>& paths)> addTempFiles;
  // Imports a KML file into the open project (the title shown with the progress); none: no
  // importer, and the link opens in the browser instead.
  std::function<bool(const KwString& path, const KwString& title)> importKml;
  // Reads a web address; none: the program's URL reader.
  std::function<std::unique_ptr<CFile>(const KwString& url)> download;
};
// The program's services (the application fills what it has at start-up).
ViewLinkServices& GetViewLinkServices();

// The layers a search at the cursor looks at: the current layer, then (with `others`) every
// other shown layer in the project's order; with the display mode's scale control, only
// layers shown at the scale. With `tipFlags` the layers' tooltip exclusions count too.
std::vector<VltLayer*> ViewSearchLayers(VltMgr& project, VltDispMode* mode, double scale, bool others, bool tipFlags);

// Removes every "/.." step with the path element before it ("a/b/c/../d" gives "a/b/d").
KwString CollapseUrlDotDot(const KwString& text);
// A local file the gate lets through to the question: it exists, is a regular file of a
// known data type and is not executable.
bool IsOpenableDataFile(const KwString& path);
// Opens a link text: a web address in the browser, a local file through the gate. 1 when
// something was opened.
int32_t OpenLinkText(const KwString& text, ViewLinkServices& services);
// Unpacks the packed files of a BLOB cell and opens them (the first picture in the viewer);
// 1 when the cell held packed files.
int32_t OpenAttachedFile(VltDb& db, int32_t field, int32_t record, ViewLinkServices& services);
// The link under a client point of the view: flags bit 31 only tests; Shift or Ctrl never
// opens. 1 when a link was found (test) or opened.
int32_t OpenLinkAtPoint(CTrHoundView& view, uint32_t flags, POINT client, int screenDpi,
                        ViewLinkServices& services);
// A link clicked in the attribute tooltip of `item` of the project; 1 when handled, 0 to let
// the tooltip open it itself.
int32_t OnTipLinkClick(VltMgr* project, const _ITEMID& item, const KwString& link, ViewLinkServices& services);

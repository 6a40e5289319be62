#pragma once
// Icon pictures of drawing-shape points (TRShape::GetIconDib is the cached entry point).
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

// Cap on an icon file read whole (MiB, section "Limits").
inline constexpr char16_t kTRShapeIconLimitKey[] = u"IconMaxMB";
inline constexpr int32_t kTRShapeIconLimitDefault = 64;

// Decodes picture bytes that are no BMP file (PNG, then JPEG) into a packed DIB; the
// image library installs it at start-up. Without one such pictures give no icon.
using TRShapeIconDecoder = PackedDib (*)(std::span<const uint8_t> bytes);
void TRShapeSetIconDecoder(TRShapeIconDecoder decoder);
// True while the web-tile layer works offline from a local tile folder; the tile layer
// installs it. Without one the program is online.
using TRShapeOfflineHook = bool (*)();
void TRShapeSetOfflineHook(TRShapeOfflineHook hook);

class RenderParams;
class VltDb;

// What icons need of the project layer above: the system project's symbol palette and
// icon tables, and the user's consent to fetch an address named in a drawing. The project
// manager installs it at start-up; without it there is no palette, no table and no fetch.
class TRShapeProjectLink {
 public:
  virtual ~TRShapeProjectLink() = default;
  // The rendering parameters named "TrHound2" of the system project, or null.
  virtual RenderParams* SystemSymbols() = 0;
  // The system project's attribute table of that name, or null.
  virtual VltDb* SystemTable(const char16_t* name) = 0;
  virtual bool AskNetConsent(const KwString& server, const KwString& path) = 0;
};
// Installs the link in the current Runtime (not owned; null removes it).
void TRShapeSetProjectLink(TRShapeProjectLink* link);

// The point-pattern code the system project's icon tables give the URL; 0 when none.
int32_t FindUserIcon(const KwString& url);
// The picture at the path or address (an address only with the user's consent); empty
// when there is none.
PackedDib LoadIconDib(const KwString& path);

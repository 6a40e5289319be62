#pragma once
// Where VltImage::CopyToClipboard puts an image. The forms are built here, without any
// window system; the user interface implements the sink on its clipboard service and
// installs it at start-up (tests install a recording one).
//
// The forms, each present when the copy's flags asked for it:
// - `formats`: the program's registered formats by id, as the clipboard service's SetData
//   takes them: "VLT7-Image-Info" (flag 1, the image without pixels as its body) and
//   "VLT7-Image" (flag 8, the whole image as its body);
// - `dib`: the packed DIB itself (flag 2), the picture form other programs read;
// - `bitmap` and `palette`: a device bitmap of the pixels (flag 4) and, for palette
//   images, the logical palette of the colour table.
// A binding hands `formats` (plus the pictures in the desktop's image forms) to one
// SetData call, so the clipboard is replaced once with every form.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/gfx/Bitmap.h"

struct VltClipboardForms {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> formats;
  PackedDib dib;
  std::optional<gfx::Bitmap> bitmap;
  std::unique_ptr<KwPalette> palette;
};

class VltClipboardSink {
 public:
  virtual ~VltClipboardSink() = default;
  // Replaces the clipboard's contents with the forms; false when the clipboard cannot be
  // opened or written (the last error says why).
  virtual bool SetForms(const VltClipboardForms& forms) = 0;
};

// Installs the sink of the current Runtime (not owned; null removes it); returns the
// previous one. Without a sink (or a Runtime) no copy reaches a clipboard.
VltClipboardSink* VltSetClipboardSink(VltClipboardSink* sink);
VltClipboardSink* VltGetClipboardSink();

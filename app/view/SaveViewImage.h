#pragma once
// Saving a marked rectangle of the map as a picture: the choice of the copy/save dialog
// (a BMP, TIFF or PNG file, optionally with a world file, or the clipboard) and the routine
// that writes it, straightening pictures of geographic data drawn in Web Mercator.
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

class VltImage;

// The dialog's choice ("CopySaveDlg").
struct CopySaveChoice {
  KwString path;
  int32_t worldFile = 0, clipboard = 0, reso = 1;
  void Load();
  void Save() const;
};

// The world file beside an image path: ".bpw", ".tfw", ".pgw" for BMP, TIFF and PNG; for any
// other extension its first and last letter and "w" (".jpg" gives ".jgw"); ".wld" without one.
KwString ViewImageWorldFileName(const KwString& imagePath);
// Puts the image's rows where Web Mercator drawing moved them (flags bit 0 with a geographic
// descriptor); true when a row moved.
bool StraightenWebMercatorRows(VltImage& image);
// Saves or copies the image as the choice says; false after a failed save (with a message).
bool SaveViewImageFile(const CopySaveChoice& choice, VltImage& image, int32_t flags);

// The copy/save dialog of the window side; false when cancelled. Without one nothing is saved.
using CopySaveDialogRunner = std::function<bool(CopySaveChoice&)>;
void SetCopySaveDialogRunner(CopySaveDialogRunner runner);
bool RunCopySaveDialog(CopySaveChoice& choice);
// Lets images put on the clipboard reach the desktop's clipboard (program start).
void InstallImageClipboardSink();

#pragma once
// The XML writer every model object writes its document with: KwXmlWrite plus what model
// objects share: the memo element, the pictures written into the side folder beside the
// document ("<document name>.Images/") and referenced from it, and the style elements
// (line and fill styles, point and vector symbols, layer displays, label fonts, scale
// ranges). Named options of the writer count the uses of each side-file name, so that
// side files are numbered per document.
#include <cstdint>

#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/LayerDisp.h"
#include "platform/KwString.h"
#include "xml/KwXmlWrite.h"

class VltBase;

// What the side-file writer needs of a raster image (the raster-image library's image
// provides it): the object whose path and modified flag the save must not change, its
// bit depth (0 without a picture) and the save itself.
class VltXmlImageSource {
 public:
  virtual ~VltXmlImageSource() = default;
  virtual VltBase& ImageObject() = 0;
  virtual int32_t GetBitCount() const = 0;
  // Saves the picture at the path in the format its extension names; tiffCompress 4
  // asks for CCITT group 4. False when the file was not written.
  virtual bool SaveImageAs(const KwString& path, int32_t tiffCompress) = 0;
};

// The file-name form of a name: characters that are not printable, ":", "/", "\" and "."
// become "_", at most 1,022 characters. 1 when a character was replaced.
int MakeSafeFileName(KwStringView text, KwString& result);

class VltXmlWrite : public KwXmlWrite {
 public:
  VltXmlWrite() = default;
  ~VltXmlWrite() override = default;

  void WriteMemo(int32_t depth, KwStringView text);

  // Writes the picture into the side folder as "<name>.tif" (one bit per pixel, CCITT
  // group 4) or "<name>.png" and returns the written file's full path. Empty text when
  // there is no picture, no output path or side folder, or the picture could not be
  // written: the document then never references a file that is not there.
  KwString WriteImageRef(VltXmlImageSource& image, KwStringView name);
  // The same under a name made from the image's path or name, numbered per document
  // ("Map", "Map-2", "Map-3").
  KwString WriteImage(VltXmlImageSource& image);
  // A style record's pattern bitmap as "<base>-<n><extension>", n counting from 1 per
  // base name and document ("ArcPenPat-1", "ArcPenPat-2").
  KwString WritePatternBitmap(const StyleBlob& dib, KwStringView baseName);

  // The next use count of a side-file name (the named option, stored back).
  int32_t CountUse(const KwString& name);

  // ---- style elements (depth: indentation; level: vector-symbol nesting, 0 on its own) ----
  void WriteScaleDispControl(int32_t depth, const ScaleDispControl& control);
  void WriteArcPen(int32_t depth, const ArcPen& pen, int32_t level);
  void WritePolBrush(int32_t depth, const PolBrush& brush, int32_t level);
  void WritePntPat(int32_t depth, const PntPat& pat, int32_t level);
  void WritePntPatTop(int32_t depth, const PntPat& pat) { WritePntPat(depth, pat, 0); }
  void WriteVSymbol(int32_t depth, std::span<const uint8_t> symbol, int32_t level);
  // Displays in the order arc, node, polygon, point, each normal then BK, from an array
  // in the layer's order (node, node BK, arc, arc BK, ...).
  void WriteLayerDisp(int32_t depth, const LayerDisp* displays);
  void WriteLDShape(int32_t depth, const LayerDisp& display);
  void WriteFontEx(int32_t depth, const LOGFONTW& font, COLORREF color, const FontExtension& extension);
};

// Attribute text of a pen style word with its brush pattern, and of a brush pattern with
// its mode (values the vocabulary lacks write no attribute).
KwString PenStyleAttr(uint32_t style, int32_t pattern);
KwString BrushPatternAttr(int32_t pattern, int32_t mode);

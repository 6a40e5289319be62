#pragma once
// The vector drawing of a metafile background picture: an owned enhanced metafile (its
// record bytes, the form the painter's DrawMetafile plays) with a name and a coordinate
// descriptor. It reads and writes its body inside container files, its element of the
// XML form (the drawing goes to an ".emf" copy beside the XML file), plain ".emf" files
// and Windows metafiles, which are translated into an enhanced metafile on load.
#include <cstdint>
#include <span>
#include <vector>

#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"

class VltMetafile : public VltBase, public CoordInfo {
 public:
  static constexpr int32_t kHeaderSize = 956;
  static constexpr int32_t kLegacyHeaderSize = 684;
  static constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
  static constexpr size_t kPlaceableHeaderSize = 22;

  VltMetafile();
  ~VltMetafile() override;
  static VltMetafile* FromId(uint32_t id);

  // The enhanced-metafile bytes; null when nothing is loaded.
  const std::vector<uint8_t>* GetHandle() const { return m_emf.empty() ? nullptr : &m_emf; }
  // Replaces the drawing with enhanced-metafile bytes; false (drawing kept) when they do
  // not form a whole enhanced metafile.
  bool SetEmf(std::vector<uint8_t> bytes);

  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool LoadFile(const KwString& path, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  // A plain enhanced metafile, or a Windows metafile (placeable or not) translated.
  bool LoadMetafileFile(const KwString& path);
  bool LoadMetafileBytes(std::span<const uint8_t> bytes);
  // Writes the drawing as an ".emf" file (the old file stays whole on failure).
  bool SaveEmf(const KwString& path) const;
  bool SaveToFile(const KwString& path) const { return SaveEmf(path); }
  // The older body (684-byte header, older descriptor, multibyte name).
  bool ReadLegacyBody(CFile& file);
  bool ReadBodyV1(CFile& file, int32_t*, KwProgress*) { return ReadLegacyBody(file); }

 private:
  bool ReadBodyForm(CFile& file, bool legacy);
  std::vector<uint8_t> m_emf;
};

// Translates a Windows metafile (without a placeable header) into enhanced-metafile
// bytes: pens, brushes, fonts, lines, polygons, rectangles, ellipses, text, bitmaps,
// window and viewport mapping and clipping. Other records are skipped; their number goes
// to `skipped` and to the log as one line. False when the bytes are not a Windows metafile.
bool WmfToEmf(std::span<const uint8_t> wmf, std::vector<uint8_t>& emf, int* skipped);

#pragma once
// Reads a WMTS capabilities document: the service title, the GetTile address and the
// layers and tile matrix sets a client needs to ask for and place tiles. It runs on the
// streaming reader (a document type declaration fails the read; no entity is expanded or
// fetched) and keeps in memory only the parts it reads (ServiceIdentification and
// OperationsMetadata, wherever they stand, until complete; of Contents one layer or tile
// matrix set at a time).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/ogc/WmtsRecords.h"
#include "platform/KwString.h"
#include "xml/KwXmlReader.h"

// One element of a part being read, its texts in UTF-8 as the reader gives them (only
// what a record keeps is converted).
struct WmtsNode {
  std::string name;  // qualified name
  std::string text;  // the first text content
  bool hasText = false;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<WmtsNode>> children;
  std::string_view LocalName() const;
  KwString Text() const { return KwUtf8ToUtf16(text); }
};

class WMTSParser : public KwXmlReader {
 public:
  std::vector<WmtsLayer> layers;
  std::vector<WmtsTileMatrixSet> tileSets;
  KwString serviceTitle;
  KwString getTileUrl;

  // Non-zero when the whole document was read; the records are filled as far as it went.
  int ParseFile(const KwString& path);
  // Called with each completed element; non-zero when it was one of the three parts.
  int OnCompletedElement(const WmtsNode& element);

 private:
  void ReadOperations(const WmtsNode& element);
  void ReadContents(const WmtsNode& element);
  void ReadContentsChild(const WmtsNode& child);
};

#pragma once
// Node-by-node comparison of the two streaming readers with libxml2's own text reader on
// a file: the pull reader node by node (type, qualified name, value), and the event
// parser in streaming mode record by record (every child of the document element as a
// tree dump, compared with libxml2's expansion of the same element). Nothing is held
// beyond one record, so it serves large files too.
#include <libxml/xmlreader.h>

#include <string>

#include "xml/KwXmlParser.h"
#include "xml/KwXmlReader.h"
#include "xml/XmlTestSupport.h"

namespace xml_test {

struct StreamComparison {
  int64_t nodes = 0;
  int64_t records = 0;
  std::string firstDifference;  // empty when everything agreed
};

class PullingReader : public KwXmlReader {
 public:
  using KwXmlReader::ReadNode;
};

inline std::string Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Our pull reader beside libxml2's text reader, node by node.
inline void ComparePullReader(const std::string& path, StreamComparison& result) {
  PullingReader ours;
  ours.Create();
  xmlTextReaderPtr peer = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT);
  if (!ours.Open(KwUtf8ToUtf16(path)) || !peer) {
    result.firstDifference = "cannot open " + path;
    if (peer) xmlFreeTextReader(peer);
    return;
  }
  for (;;) {
    uint32_t status = ours.ReadNode();
    if (status == kXmlReaderOk && ours.GetNodeType() == kXmlNodeXmlDeclaration) status = ours.ReadNode();
    const int r = xmlTextReaderRead(peer);
    if ((status == kXmlReaderOk) != (r == 1)) {
      result.firstDifference = "node " + std::to_string(result.nodes) + ": one reader ended early";
      break;
    }
    if (r != 1) break;
    ++result.nodes;
    const int type = xmlTextReaderNodeType(peer);
    const int expectedType = type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ? kXmlNodeWhitespace : type;
    const char* name = ours.GetQualifiedNameUtf8();
    const char* value = ours.GetValueUtf8();
    if (ours.GetNodeType() != expectedType || Text(xmlTextReaderConstName(peer)) != (name ? name : "") ||
        Text(xmlTextReaderConstValue(peer)) != (value ? value : "")) {
      result.firstDifference = "node " + std::to_string(result.nodes) + ": " + (name ? name : "") + " [" +
                               (value ? value : "") + "] != " + Text(xmlTextReaderConstName(peer)) + " [" +
                               Text(xmlTextReaderConstValue(peer)) + "]";
      break;
    }
  }
  xmlFreeTextReader(peer);
}

// Our event parser in streaming mode beside libxml2, record by record.
class RecordComparingParser : public KwXmlParserEx {
 public:
  RecordComparingParser(xmlTextReaderPtr peer, StreamComparison& result) : m_peer(peer), m_result(result) {}
  int OnElement(COXParserElement* child, int depth) override {
    if (depth != 2 || !m_result.firstDifference.empty()) return depth == 2;
    std::string ours, theirs;
    DumpOurs(child, ours);
    // The next child element of libxml2's document element.
    int r = 1;
    while (r == 1 && !(xmlTextReaderDepth(m_peer) == 1 && xmlTextReaderNodeType(m_peer) == XML_READER_TYPE_ELEMENT))
      r = xmlTextReaderRead(m_peer);
    if (r == 1) {
      if (xmlNode* node = xmlTextReaderExpand(m_peer)) DumpLibxml(node, theirs);
      xmlTextReaderNext(m_peer);
    }
    ++m_result.records;
    if (ours != theirs)
      m_result.firstDifference = "record " + std::to_string(m_result.records) + ": " + ours + " != " + theirs;
    return 1;  // dropped: memory stays flat
  }

 private:
  xmlTextReaderPtr m_peer;
  StreamComparison& m_result;
};

inline void CompareEventParser(const std::string& path, StreamComparison& result) {
  xmlTextReaderPtr peer = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT);
  if (!peer) {
    result.firstDifference = "cannot open " + path;
    return;
  }
  xmlTextReaderRead(peer);  // the document element
  RecordComparingParser parser(peer, result);
  if (!parser.ParseFileStream(KwUtf8ToUtf16(path)) && result.firstDifference.empty())
    result.firstDifference = "the event parser failed";
  xmlFreeTextReader(peer);
}

}  // namespace xml_test

#pragma once
// Helpers of the model XML tests: writing with VltXmlWrite into memory or a file, parsing
// text back into a tree, and checking a written document with xmllint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/KwFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "support/TestSupport.h"

namespace model_xml_test {

// What the writer produced (UTF-8) between "<Doc>" and "</Doc>".
inline std::string WriteDoc(const std::function<void(VltXmlWrite&)>& body, const KwString& outputPath = {}) {
  KwMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetIndentChar(u' ');
  if (!outputPath.empty()) writer.SetFilePath(outputPath);
  writer.WriteDeclaration();
  writer.PrintLine(0, u"<Doc>");
  body(writer);
  writer.PrintLine(0, u"</Doc>");
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

// True when xmllint finds the document well formed (skips when xmllint is absent).
inline bool XmlLintAccepts(const std::filesystem::path& path) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;
  const std::string command = "xmllint --noout '" + path.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

inline bool XmlLintAcceptsText(const std::string& text) {
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "doc.xml", text);
  return XmlLintAccepts(dir / "doc.xml");
}

// A parse of the text that keeps the whole tree (no targets, nothing discarded).
struct Parsed {
  explicit Parsed(const std::string& utf8, const KwString& basePath = {}) : parser(0) {
    parser.SetBasePath(basePath);
    ok = parser.ParseString(KwUtf8ToUtf16(utf8)) != 0;
  }
  // The first element of that name anywhere below the document element, depth first.
  const COXParserElement* Find(KwStringView name) const { return FindIn(parser.Root(), name); }
  static const COXParserElement* FindIn(const COXParserElement* e, KwStringView name) {
    if (!e) return nullptr;
    for (size_t i = 0; i < e->NumObjects(); ++i) {
      const COXParserObject* o = e->GetObject(i);
      if (o->GetType() != kOxElement) continue;
      auto* child = static_cast<const COXParserElement*>(o);
      if (child->GetName() == name) return child;
      if (const COXParserElement* found = FindIn(child, name)) return found;
    }
    return nullptr;
  }
  VltBaseParser parser;
  bool ok = false;
};

}  // namespace model_xml_test

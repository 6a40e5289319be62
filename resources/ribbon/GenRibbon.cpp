// Build tool: reads the command table (commands.tsv) and writes the built-in ribbon as an
// XRC document and a C++ source with the table and that document.
//   trh_gen_ribbon <commands.tsv> <out.xrc> <out.cpp>
// A malformed row, an unknown tab or kind, or a repeated id stops the build with a message.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kTabs = {"ファイル", "インポート", "地理院地図", "表示", "データ", "編集", "計測", "他サイトへ"};

struct Row {
  unsigned id = 0;
  std::string tab, panel, label, tip, kind, key;
};

[[noreturn]] void Fail(const std::string& text) {
  std::cerr << "trh_gen_ribbon: " << text << "\n";
  std::exit(1);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t end = line.find('\t', start);
    cells.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return cells;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string KindName(const std::string& kind) {
  if (kind == "button") return "TrhCommandKind::kButton";
  if (kind == "toggle") return "TrhCommandKind::kToggle";
  if (kind == "dropdown") return "TrhCommandKind::kDropdown";
  return "TrhCommandKind::kHidden";
}

std::vector<Row> ReadRows(const char* path) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot read ") + path);
  std::vector<Row> rows;
  std::set<unsigned> ids;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = SplitTabs(line);
    const std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
    if (cells.size() < 6 || cells.size() > 7) Fail(where + "a row has 6 or 7 cells");
    Row row;
    char* end = nullptr;
    const unsigned long id = std::strtoul(cells[0].c_str(), &end, 10);
    if (!end || *end || id == 0 || id > 65535) Fail(where + "bad id " + cells[0]);
    row.id = static_cast<unsigned>(id);
    if (!ids.insert(row.id).second) Fail(where + "id given twice: " + cells[0]);
    row.tab = cells[1];
    row.panel = cells[2];
    row.label = cells[3];
    row.tip = cells[4];
    row.kind = cells[5];
    if (cells.size() == 7) row.key = cells[6];
    if (row.kind != "button" && row.kind != "toggle" && row.kind != "dropdown" && row.kind != "hidden")
      Fail(where + "unknown kind " + row.kind);
    if (row.kind != "hidden") {
      bool known = false;
      for (const std::string& tab : kTabs) known = known || tab == row.tab;
      if (!known) Fail(where + "unknown tab " + row.tab);
      if (row.panel.empty() || row.panel == "-") Fail(where + "a ribbon command needs a panel");
    }
    if (row.label.empty()) Fail(where + "empty label");
    rows.push_back(row);
  }
  return rows;
}

std::string MakeXrc(const std::vector<Row>& rows) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x << "<!-- Generated from resources/ribbon/commands.tsv; edit that table, not this file. -->\n";
  x << "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n";
  x << "  <object class=\"wxRibbonBar\" name=\"MainRibbon\">\n";
  x << "    <style>wxRIBBON_BAR_FLOW_HORIZONTAL|wxRIBBON_BAR_SHOW_PAGE_LABELS|wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS</style>\n";
  for (const std::string& tab : kTabs) {
    x << "    <object class=\"page\">\n      <label>" << XmlEscape(tab) << "</label>\n";
    std::vector<std::string> panels;
    for (const Row& r : rows) {
      if (r.kind == "hidden" || r.tab != tab) continue;
      bool seen = false;
      for (const std::string& p : panels) seen = seen || p == r.panel;
      if (!seen) panels.push_back(r.panel);
    }
    for (const std::string& panel : panels) {
      x << "      <object class=\"panel\">\n        <label>" << XmlEscape(panel) << "</label>\n";
      // A panel too wide for the window collapses into one button, which shows this picture:
      // the picture of the panel's first command.
      for (const Row& r : rows) {
        if (r.kind == "hidden" || r.tab != tab || r.panel != panel) continue;
        x << "        <icon>memory:trh_cmd_" << r.id << ".png</icon>\n";
        break;
      }
      x << "        <object class=\"wxRibbonButtonBar\">\n";
      for (const Row& r : rows) {
        if (r.kind == "hidden" || r.tab != tab || r.panel != panel) continue;
        x << "          <object class=\"button\" name=\"" << r.id << "\">\n";
        x << "            <label>" << XmlEscape(r.label) << "</label>\n";
        x << "            <bitmap>memory:trh_cmd_" << r.id << ".png</bitmap>\n";
        x << "            <small-bitmap>memory:trh_cmd_" << r.id << "_s.png</small-bitmap>\n";
        x << "            <help>" << XmlEscape(r.tip) << "</help>\n";
        if (r.kind == "dropdown") x << "            <hybrid>1</hybrid>\n";
        x << "          </object>\n";
      }
      x << "        </object>\n      </object>\n";
    }
    x << "    </object>\n";
  }
  x << "  </object>\n</resource>\n";
  return x.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: trh_gen_ribbon <commands.tsv> <out.xrc> <out.cpp>");
  const std::vector<Row> rows = ReadRows(argv[1]);
  const std::string xrc = MakeXrc(rows);
  std::ofstream(argv[2], std::ios::binary) << xrc;
  std::ostringstream c;
  c << "// Generated from resources/ribbon/commands.tsv by trh_gen_ribbon.\n";
  c << "#include \"resources/ribbon/TrhCommands.h\"\n\nnamespace {\n";
  c << "const TrhCommandRow kRows[] = {\n";
  for (const Row& r : rows)
    c << "  {" << r.id << "u, " << CString(r.tab) << ", " << CString(r.panel) << ", " << CString(r.label) << ", "
      << CString(r.tip) << ", " << KindName(r.kind) << ", " << CString(r.key) << "},\n";
  c << "};\nconst char* const kTabs[] = {";
  for (const std::string& tab : kTabs) c << CString(tab) << ", ";
  c << "};\n";
  // The document in pieces below the compilers' limit on one string literal.
  c << "const char kXrc[] =\n";
  for (size_t i = 0; i < xrc.size(); i += 2000) c << "R\"trhxrc(" << xrc.substr(i, 2000) << ")trhxrc\"\n";
  c << ";\n}  // namespace\n\n";
  c << "const TrhCommandRow* TrhCommandRows(size_t& count) {\n  count = sizeof kRows / sizeof kRows[0];\n  return kRows;\n}\n\n";
  c << "const TrhCommandRow* TrhFindCommand(uint32_t id) {\n  for (const TrhCommandRow& row : kRows)\n"
       "    if (row.id == id) return &row;\n  return nullptr;\n}\n\n";
  c << "const char* const* TrhRibbonTabs(size_t& count) {\n  count = sizeof kTabs / sizeof kTabs[0];\n  return kTabs;\n}\n\n";
  c << "const char* TrhBuiltInRibbonXrc() { return kXrc; }\n";
  std::ofstream(argv[3], std::ios::binary) << c.str();
  return 0;
}

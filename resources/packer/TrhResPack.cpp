// The resource packer: turns a folder of resource files into a C++ source that embeds
// them as a KwResourceModule. Build step only; it is not part of the program.
//
//   TrhResPack <output.cpp> <function name> <data folder> [<strings file>]
//
// Every file <data folder>/<TYPE>/<NAME> becomes the resource NAME of type TYPE; a type
// that ends in "-CPZ" (any case) is deflated into one zlib stream at the default level.
// Files directly in the data folder are not resources. The strings file holds lines
// "<id><TAB><text>" in UTF-8 with the escapes \n, \t and \\; blank lines and lines that
// begin with "#" are skipped.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace fs = std::filesystem;

namespace {

struct Resource {
  std::string name, type;
  std::string bytes;
};

bool IsCompressedType(const std::string& type) {
  if (type.size() <= 4) return false;
  return KwAsciiEqualNoCase(std::string_view(type).substr(type.size() - 4), "-CPZ");
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + p.string());
  return s.str();
}

std::string Deflate(const std::string& plain) {
  uLongf size = compressBound(uLong(plain.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                uLong(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

// UTF-8 text as a u"..." literal body: ASCII printable as is, everything else escaped.
std::string Utf16Literal(const std::string& utf8) {
  std::string out;
  char buf[16];
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char a = utf8[i];
    uint32_t cp = a;
    size_t len = 1;
    if (a >= 0xF0) cp = a & 0x07, len = 4;
    else if (a >= 0xE0) cp = a & 0x0F, len = 3;
    else if (a >= 0xC0) cp = a & 0x1F, len = 2;
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    i += len;
    if (cp >= 0x20 && cp < 0x7F && cp != '"' && cp != '\\' && cp != '?') {
      out.push_back(char(cp));
    } else if (cp < 0x10000) {
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(cp));
      out += buf;
    } else {
      std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(cp));
      out += buf;
    }
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
  }
  return out;
}

void WriteBytes(std::ostream& out, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << unsigned(static_cast<unsigned char>(bytes[i])) << ',';
    if (i % 24 == 23) out << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: TrhResPack <output.cpp> <function name> <data folder> [<strings file>]\n";
    return 2;
  }
  try {
    const fs::path output = argv[1];
    const std::string function = argv[2];
    const fs::path dataDir = argv[3];

    std::vector<Resource> resources;
    if (fs::is_directory(dataDir))
      for (const auto& typeDir : fs::directory_iterator(dataDir)) {
        if (!typeDir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(typeDir.path())) {
          if (!file.is_regular_file()) continue;
          Resource r{file.path().filename().string(), typeDir.path().filename().string(), ReadAll(file.path())};
          if (IsCompressedType(r.type)) r.bytes = Deflate(r.bytes);
          resources.push_back(std::move(r));
        }
      }
    std::sort(resources.begin(), resources.end(),
              [](const Resource& a, const Resource& b) { return a.type != b.type ? a.type < b.type : a.name < b.name; });

    std::vector<std::pair<unsigned long, std::string>> strings;
    if (argc > 4) {
      std::ifstream in(argv[4], std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot read ") + argv[4]);
      std::string line;
      int lineNo = 0;
      while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) throw std::runtime_error("strings line " + std::to_string(lineNo) + ": no tab");
        strings.emplace_back(std::stoul(line.substr(0, tab)), Unescape(line.substr(tab + 1)));
      }
    }

    // Replaces the output only when complete, so a failed run never leaves half a source.
    {
      std::ostringstream out;
      out << "// Generated by TrhResPack; do not edit.\n#include \"foundation/KwResourceModules.h\"\n\n"
          << "namespace {\n";
      for (size_t i = 0; i < resources.size(); ++i) {
        out << "const uint8_t kData" << i << "[] = {";
        WriteBytes(out, resources[i].bytes);
        out << "0};\n";
      }
      out << "const KwResourceEntry kEntries[] = {\n";
      for (size_t i = 0; i < resources.size(); ++i)
        out << "  {u\"" << Utf16Literal(resources[i].name) << "\", u\"" << Utf16Literal(resources[i].type)
            << "\", kData" << i << ", " << resources[i].bytes.size() << "},\n";
      out << "  {nullptr, nullptr, nullptr, 0}};\n";
      out << "const KwStringEntry kStrings[] = {\n";
      for (const auto& [id, text] : strings) out << "  {" << id << "u, u\"" << Utf16Literal(text) << "\"},\n";
      out << "  {0, nullptr}};\n}  // namespace\n\n";
      out << "const KwResourceModule& " << function << "() {\n"
          << "  static const KwResourceModule module(kEntries, " << resources.size() << ", kStrings, "
          << strings.size() << ");\n  return module;\n}\n";
      if (!KwReplaceFileContents(output.string(), out.str()))
        throw std::runtime_error("cannot write " + output.string() + ": " + KwUtf16ToUtf8(KwGetLastError().message));
    }
  } catch (const std::exception& e) {
    std::cerr << "TrhResPack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

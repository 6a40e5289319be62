// The resource packer: turns a folder of resource files into a C++ source that embeds
// them as a KwResourceModule. Build step only; it is not part of the program.
//
//   TrhResPack <output.cpp> <function name> <data folder> [<strings file>] [--manifest <file>]
//
// Every file <data folder>/<TYPE>/<NAME> becomes the resource NAME of type TYPE; a type
// that ends in "-CPZ" (any case) is deflated into one zlib stream at the default level.
// Files directly in the data folder are not resources. The strings file holds lines
// "<id><TAB><text>" in UTF-8 with the escapes \n, \t and \\; blank lines and lines that
// begin with "#" are skipped. A manifest lists further resources, one a line:
// "<TYPE> <NAME> <file> [<hot spot x> <hot spot y>]" (file relative to the manifest; a NAME of
// digits is packed as "#NAME"; a CURSOR row needs its hot spot and becomes a one-picture
// cursor file around the PNG).
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A cursor file of one picture: directory (reserved 0, type 2, count 1), one entry (width and
// height, 0 meaning 256; no colour count; the hot spot; the picture's size and offset), the PNG.
std::string CursorFile(const std::string& png, int hotX, int hotY) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) throw std::runtime_error("a cursor picture must be a PNG");
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 | uint32_t(uint8_t(png[at + 2])) << 8 |
           uint8_t(png[at + 3]);
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w > 256 || h > 256 || hotX < 0 || hotY < 0 || uint32_t(hotX) >= w || uint32_t(hotY) >= h)
    throw std::runtime_error("cursor picture larger than 256 pixels or hot spot outside it");
  std::string out;
  PutLe(out, 0, 2), PutLe(out, 2, 2), PutLe(out, 1, 2);
  PutLe(out, w & 0xFF, 1), PutLe(out, h & 0xFF, 1), PutLe(out, 0, 1), PutLe(out, 0, 1);
  PutLe(out, uint32_t(hotX), 2), PutLe(out, uint32_t(hotY), 2);
  PutLe(out, uint32_t(png.size()), 4), PutLe(out, 22, 4);
  return out + png;
}

void ReadManifest(const fs::path& manifest, std::vector<Resource>& resources) {
  std::ifstream in(manifest, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + manifest.string());
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream row(line);
    std::string type, name, file;
    if (!(row >> type) || type[0] == '#') continue;
    const std::string where = manifest.string() + ":" + std::to_string(lineNo) + ": ";
    if (!(row >> name >> file)) throw std::runtime_error(where + "expected <type> <name> <file>");
    Resource r{name, type, ReadAll(manifest.parent_path() / file)};
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) r.name = "#" + name;
    if (KwAsciiEqualNoCase(type, "CURSOR")) {
      int hotX = -1, hotY = -1;
      if (!(row >> hotX >> hotY)) throw std::runtime_error(where + "a cursor needs its hot spot");
      r.bytes = CursorFile(r.bytes, hotX, hotY);
    }
    if (IsCompressedType(r.type)) r.bytes = Deflate(r.bytes);
    resources.push_back(std::move(r));
  }
}

void WriteBytes(std::ostream& out, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << unsigned(static_cast<unsigned char>(bytes[i])) << ',';
    if (i % 24 == 23) out << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string manifest;
  for (size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "--manifest") {
      manifest = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  if (args.size() < 4) {
    std::cerr << "usage: TrhResPack <output.cpp> <function name> <data folder> [<strings file>] [--manifest <file>]\n";
    return 2;
  }
  try {
    const fs::path output = args[1];
    const std::string function = args[2];
    const fs::path dataDir = args[3];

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
    if (!manifest.empty()) ReadManifest(manifest, resources);
    std::sort(resources.begin(), resources.end(),
              [](const Resource& a, const Resource& b) { return a.type != b.type ? a.type < b.type : a.name < b.name; });

    std::vector<std::pair<unsigned long, std::string>> strings;
    if (args.size() > 4) {
      std::ifstream in(args[4], std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + args[4]);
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

#include "app/shell/UpdateList.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/KwTextFile.h"

namespace {
constexpr size_t kMaxFields = 100;
constexpr int32_t kMaxLineChars = 4096;
}  // namespace

std::vector<KwString> SplitUpdateListLine(KwStringView line) {
  std::vector<KwString> fields;
  size_t i = 0;
  while (fields.size() < kMaxFields) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    KwString field;
    if (i < line.size() && line[i] == u'"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == u'"') {
          if (i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Anything between the closing quote and the comma belongs to the field.
      while (i < line.size() && line[i] != u',') field += line[i++];
    } else {
      while (i < line.size() && line[i] != u',') field += line[i++];
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return fields;
}

bool FindUpdateRow(std::unique_ptr<CFile>& file, UpdateRow& row) {
  if (!file) return false;
  KwTextFile text;
  text.Attach(std::move(file));
  KwString line;
  try {
    while (text.ReadLine(line, kMaxLineChars + 1)) {
      if (!line.empty() && (line[0] == u'#' || line[0] == u'/' || line[0] == u'\'')) continue;
      const std::vector<KwString> fields = SplitUpdateListLine(line);
      if (fields.size() < 3 || !KwAsciiEqualNoCase(fields[0], kUpdateModuleName)) continue;
      row.page = fields[1];
      row.version = fields[2];
      row.note = fields.size() > 3 ? fields[3] : KwString();
      file = text.Close();
      return true;
    }
  } catch (...) {
    // A file that cannot be read holds no row.
  }
  file = text.Close();
  return false;
}

bool IsNewerVersion(KwStringView listVersion, KwStringView runningVersion) {
  const auto hundredths = [](KwStringView text) {
    const std::string utf8 = KwUtf16ToUtf8(KwString(text));
    const double value = std::strtod(utf8.c_str(), nullptr);
    return std::isfinite(value) ? std::llround(value * 100.0) : 0LL;
  };
  return hundredths(listVersion) > hundredths(runningVersion);
}


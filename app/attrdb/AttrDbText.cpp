#include "app/attrdb/AttrDbText.h"

#include <algorithm>
#include <string>

#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTextFile.h"
#include "foundation/KwUrlFile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

void SplitDelimitedLine(KwStringView line, char16_t delimiter, std::vector<KwString>& fields) {
  fields.clear();
  KwString field;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    field.clear();
    if (i < n && line[i] == u'"') {
      ++i;
      while (i < n) {
        if (line[i] == u'"') {
          if (i + 1 < n && line[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Text after the closing quote up to the delimiter belongs to the field.
      while (i < n && line[i] != delimiter) field += line[i++];
    } else {
      while (i < n && line[i] != delimiter) field += line[i++];
    }
    // Line ends that the reader left inside a line are not part of the last field.
    while (!field.empty() && (field.back() == u'\r' || field.back() == u'\n') && (i >= n)) field.pop_back();
    fields.push_back(field);
    if (i >= n) break;
    ++i;  // the delimiter
  }
}

namespace {

bool IsBlank(KwStringView line) {
  return std::all_of(line.begin(), line.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

int Fail(const KwString& message) {
  KwSetLastError(kKwErrBadFormat, message);
  return 0;
}

// Adds text fields until the table has `count` of them; the new ones are named "Field%02d"
// (1-based) unless `names` gives a name.
void AddTextFields(VltDb& db, int32_t count, const std::vector<KwString>* names) {
  for (int32_t i = db.GetFieldCount(); i < count; ++i) {
    KwString name = names && size_t(i) < names->size() ? (*names)[size_t(i)] : KwString();
    if (name.empty()) name = KwFormat(u"Field%02d", i + 1);
    db.AddFieldNamed(kVltTypeString, name.c_str(), 0, 16);
  }
}

}  // namespace

int ImportDelimitedText(VltDb& db, std::unique_ptr<CFile> file, int32_t headerLine, KwProgress* progress) {
  if (!file) return Fail(u"the file cannot be opened");
  const uint64_t total = file->GetLength();
  KwTextFile reader(std::move(file));
  reader.SetUtf8Auto(1);
  KwString line;
  std::vector<KwString> fields;
  int64_t lineNumber = 0;
  char16_t delimiter = 0;
  bool named = headerLine <= 0;
  const uint32_t mask = progress ? progress->GetStepMask(std::max<uint64_t>(total / 64, 1), 0x3FF) : 0;
  bool anyLine = false;
  while (reader.ReadLine(line, kAttrTextLineLimit)) {
    ++lineNumber;
    anyLine = true;
    if (const size_t zero = line.find(u'\0'); zero != KwString::npos) line.resize(zero);
    if (headerLine > 0 && lineNumber < headerLine) continue;
    if (!delimiter)
      delimiter = line.find(u'\t') != KwString::npos && line.find(u',') == KwString::npos ? u'\t' : u',';
    if (!named) {
      SplitDelimitedLine(line, delimiter, fields);
      if (fields.size() > size_t(kAttrTextMaxFields)) fields.resize(size_t(kAttrTextMaxFields));
      AddTextFields(db, static_cast<int32_t>(fields.size()), &fields);
      named = true;
      continue;
    }
    if (IsBlank(line)) continue;
    SplitDelimitedLine(line, delimiter, fields);
    if (fields.size() > size_t(kAttrTextMaxFields)) fields.resize(size_t(kAttrTextMaxFields));
    if (static_cast<int32_t>(fields.size()) > db.GetFieldCount()) AddTextFields(db, static_cast<int32_t>(fields.size()), nullptr);
    if (!db.AddRecords(1, -1)) return Fail(u"the table cannot hold more records");
    const int32_t record = db.GetRecordCount();
    for (size_t i = 0; i < fields.size(); ++i)
      if (!fields[i].empty()) db.SetValueText(static_cast<int32_t>(i), record, fields[i].c_str(), 0);
    if (progress && (record & mask) == 1 && progress->SetPos(int64_t(reader.GetPosition()), int64_t(total)))
      { KwSetLastError(kKwErrCancelled, KwString(u"cancelled")); return 0; }
  }
  if (!anyLine) return Fail(u"the file holds no line");
  db.SetModified(0);
  return 1;
}

int ImportDelimitedFile(VltDb& db, const KwString& path, int32_t headerLine, KwProgress* progress) {
  std::unique_ptr<CFile> file = KwOpenFile(path);
  if (!file) return Fail(u"cannot open " + path);
  const int result = ImportDelimitedText(db, std::move(file), headerLine, progress);
  if (result) {
    KwString name;
    KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
    db.SetName(name.c_str());
    db.SetModified(0);
  }
  return result;
}

namespace {

void AppendCsvField(std::string& out, const KwString& text) {
  const bool quote = text.find_first_of(u",\"\r\n") != KwString::npos ||
                     (!text.empty() && (text.front() == u' ' || text.back() == u' '));
  if (!quote) {
    out += KwUtf16ToUtf8(text);
    return;
  }
  out += '"';
  for (char16_t c : text) {
    if (c == u'"') out += '"';
    out += KwUtf16ToUtf8(KwStringView(&c, 1));
  }
  out += '"';
}

}  // namespace

bool ExportTableCsv(VltDb& db, const KwString& path) {
  return KwReplaceFileWith(KwUtf16ToUtf8(path), [&](KwReplaceFile& out) {
    std::string buffer = "\xEF\xBB\xBF";
    const int32_t fields = db.GetFieldCount();
    for (int32_t f = 0; f < fields; ++f) {
      if (f) buffer += ',';
      const VltDbField* field = db.GetField(f);
      AppendCsvField(buffer, field ? field->Name : KwString());
    }
    buffer += "\r\n";
    KwString text;
    for (int32_t r = 1; r <= db.GetRecordCount(); ++r) {
      const size_t start = buffer.size();
      for (int32_t f = 0; f < fields; ++f) {
        if (f) buffer += ',';
        text.clear();
        db.GetValueText(f, r, text, 0x10000, true);
        AppendCsvField(buffer, text);
      }
      // A blank line is no record to the reader: an empty record is written as one empty
      // quoted field.
      if (buffer.size() == start) buffer += "\"\"";
      buffer += "\r\n";
      if (buffer.size() > 0x40000) {
        if (!out.Write(buffer)) return false;
        buffer.clear();
      }
    }
    return out.Write(buffer);
  });
}

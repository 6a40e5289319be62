#include "app/shell/AppTestReport.h"
#include "platform/KwReplaceFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

AppViewReport& Current() {
  static AppViewReport report;
  return report;
}

}  // namespace

const char* AppFormatViewReport(const AppViewReport& r, char* buffer, int size) {
  std::snprintf(buffer, size_t(size), "paints %d\nscreen %d %d %d %d\n", r.paints, r.x, r.y, r.width, r.height);
  return buffer;
}

bool AppParseViewReport(const char* text, AppViewReport& out) {
  AppViewReport r;
  if (!text || std::sscanf(text, "paints %d screen %d %d %d %d", &r.paints, &r.x, &r.y, &r.width, &r.height) != 5)
    return false;
  if (r.paints < 0 || r.width < 0 || r.height < 0) return false;
  out = r;
  return true;
}

void AppReportViewPaint(int32_t x, int32_t y, int32_t width, int32_t height) {
  const char* path = std::getenv("TRH_TEST_REPORT");
  if (!path || !*path) return;
  AppViewReport& r = Current();
  ++r.paints;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  char text[160];
  AppFormatViewReport(r, text, sizeof text);
  // Written beside the report and renamed over it: the reader polls the file.
  KwReplaceFile out{std::string(path)};
  if (out.Open() && out.Write(std::string_view(text))) out.Commit();
}

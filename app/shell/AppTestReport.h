#pragma once
// What a test driving the running program from outside needs to know and cannot see: where
// the main map view sits on the screen and how often it has been painted. Written only when
// the environment variable TRH_TEST_REPORT names a file; otherwise nothing happens.
#include <cstdint>

struct AppViewReport {
  int32_t paints = 0;                    // paints of the main view so far
  int32_t x = 0, y = 0, width = 0, height = 0;  // its client area in screen pixels
};

// Counts one finished paint of the main view at that place and rewrites the report file
// (replaced whole, so a reader never sees half a report).
void AppReportViewPaint(int32_t x, int32_t y, int32_t width, int32_t height);

// Text form of the report ("paints N", "screen X Y W H"); the reader gives false for text
// that is not one.
const char* AppFormatViewReport(const AppViewReport& report, char* buffer, int size);
bool AppParseViewReport(const char* text, AppViewReport& out);

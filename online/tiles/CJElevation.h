#pragma once
// The elevation of one point from the mapping agency's elevation service, asked in the
// background for the elevation under the cursor (one query at a time, on a thread of its
// own, reported through the installed notifier) or synchronously for commands that fill
// many points. Both remember the last question and answer, so the same point is not asked
// twice in a row; a failed synchronous question refuses the next for one second.
#include <cstdint>
#include <functional>

#include "platform/KwString.h"

// The point the background query asks for, and its answer in `elevation`.
struct CJElevationRecord {
  double longitude = 0;
  double latitude = 0;
  double elevation = 0;
};

// Setting "CJBK"/"UrlBaseH": the service's address, to which the query is appended.
inline constexpr char16_t kCJElevationUrlKey[] = u"UrlBaseH";
inline constexpr char16_t kCJElevationUrlDefault[] =
    u"https://cyberjapandata2.gsi.go.jp/general/dem/scripts/getelevation.php";
// The message number the views pass for the result.
inline constexpr int kCJElevationMessage = 1101;

// Receives the result of a background query on the query's thread: the window and message
// given to StartElevationQuery, the result of CJElevationQuery (1, 0 or -1) and the record.
// The application's notifier posts it to the window; the receiver then reads the record
// and CJElevationLastResult and must call CJElevationCloseThread.
using CJElevationNotify = std::function<void(void* window, int message, intptr_t result, CJElevationRecord* record)>;
void CJElevationSetNotify(CJElevationNotify notify);
// The millisecond tick count the one-second refusal reads (tests give a fake clock).
void CJElevationSetTickSource(std::function<uint32_t()> tick);

// The query text of a point: "?lon=139.700000&lat=35.680000&outtype=JSON".
std::string CJElevationQueryText(double longitude, double latitude);
// True inside the service's area: longitude 120 to 160, latitude 20 to 60, bounds included.
bool CJElevationInArea(double longitude, double latitude);

// The background query's work (run by its thread): 1 an elevation was read, 0 the service
// has none at the point, -1 the request or the answer failed.
int CJElevationQuery();
// The data source ("hsrc") the last background answer named; empty when none was read.
KwString CJElevationLastResult();
// Ends the finished background query, which allows the next one.
void CJElevationCloseThread();
// At exit, before the notifier's target goes: the running query is stopped and waited for
// without being reported, and no further background query starts.
void CJElevationShutdown();
// 2 the last answer was reused, 1 an elevation was read, 0 otherwise (outside the area, no
// elevation there, the request failed or was refused within a second of a failure).
int CJElevationQuerySync(const double point[3], double* elevation);

// Reads an answer of the service: 1 an elevation, 0 the service has none there, -1 no
// "elevation" member. `source` (when given) receives the "hsrc" value up to its closing
// quote or first escape, at most 63 bytes, or stays when the member is absent.
int CJElevationReadAnswer(const std::string& answer, double* elevation, std::string* source);

// The result texts the views show: "%5.1f m (水平解像度 %s)", "%5.1f m" without a source,
// "*****" when the service had no elevation; the status bar's form "%5.1f (m)".
KwString CJElevationResultText(intptr_t result, double elevation, const KwString& source);
KwString CJElevationStatusText(intptr_t result, double elevation);

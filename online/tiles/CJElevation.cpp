#include "online/tiles/CJElevation.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/KwCodePage.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr size_t kSourceBytes = 63;
constexpr uint32_t kRefusalMs = 1000;
constexpr char kElevationMember[] = "\"elevation\":";
constexpr char kSourceMember[] = "\"hsrc\":";

// The one state of the elevation queries of a Runtime. The background thread writes the
// record and the source while it runs; the main thread reads them only after the notifier
// reported, and the rule of one outstanding query keeps two threads apart. The remembered
// question is shared with the synchronous form, so it has a lock of its own.
struct ElevationState {
  CJElevationRecord record;
  std::mutex lastLock;
  std::string lastQuery;
  double lastElevation = 0;
  bool failed = false;  // a synchronous query failed at failureTick
  uint32_t failureTick = 0;
  std::string source;
  std::thread thread;
  void* window = nullptr;
  int message = 0;
  KwString endpoint;
  CJElevationNotify notify;
  std::function<uint32_t()> tick;
  std::atomic<bool> stop{false};  // set at shut-down: the running query ends unreported

  ~ElevationState() { Stop(); }
  void Stop() {
    stop.store(true, std::memory_order_release);
    if (thread.joinable()) thread.join();
  }
  uint32_t Now() const {
    if (tick) return tick();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
};

ElevationState* State() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<ElevationState>() : nullptr;
}

KwString Endpoint() {
  KwString url;
  KwGetProfileString(url, u"CJBK", kCJElevationUrlKey, kCJElevationUrlDefault);
  return url.empty() ? KwString(kCJElevationUrlDefault) : url;
}

// GETs endpoint + query; the answer's bytes, or the HTTP status / failure in `status`.
std::string Fetch(const KwString& endpoint, const std::string& query, int& status,
                  const std::atomic<bool>* cancel = nullptr) {
  CMemFile answer;
  status = CJHttpGet(endpoint + KwAsciiToString(query), &answer, nullptr, cancel);
  std::string bytes;
  if (status != 200) return bytes;
  bytes.resize(static_cast<size_t>(answer.GetLength()));
  answer.SeekToBegin();
  if (!bytes.empty()) bytes.resize(answer.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

// The number after the "elevation" member's colon (0 when none can be read) and whether
// the service said it has no elevation there (the quoted "-----").
struct Elevation {
  double value = 0;
  bool none = false;
};
bool ReadElevation(const std::string& answer, Elevation& out) {
  const size_t at = answer.find(kElevationMember);
  if (at == std::string::npos) return false;
  const size_t colon = at + sizeof kElevationMember - 2;
  size_t p = colon + 1;
  while (p < answer.size() && (answer[p] == ' ' || answer[p] == '\t' || answer[p] == '\r' || answer[p] == '\n')) ++p;
  if (p < answer.size() && answer[p] == '+') ++p;
  out.value = 0;
  if (std::from_chars(answer.data() + p, answer.data() + answer.size(), out.value).ec != std::errc()) out.value = 0;
  out.none = colon + 3 < answer.size() && answer[colon + 2] == '-' && answer[colon + 3] == '-';
  return true;
}

// The "hsrc" value up to its closing quote or first escape, at most 63 bytes.
std::string ReadSource(const std::string& answer) {
  const size_t at = answer.find(kSourceMember);
  std::string out;
  if (at == std::string::npos) return out;
  for (size_t p = at + sizeof kSourceMember; p < answer.size() && out.size() < kSourceBytes; ++p) {
    const char c = answer[p];
    if (c == '"' || c == '\\' || c == '\0') break;
    out += c;
  }
  return out;
}

void ThreadMain(ElevationState* state) {
  const int result = CJElevationQuery();
  if (state->notify && !state->stop.load(std::memory_order_acquire))
    state->notify(state->window, state->message, result, &state->record);
}

}  // namespace

void CJElevationSetNotify(CJElevationNotify notify) {
  if (ElevationState* s = State()) s->notify = std::move(notify);
}

void CJElevationSetTickSource(std::function<uint32_t()> tick) {
  if (ElevationState* s = State()) s->tick = std::move(tick);
}

std::string CJElevationQueryText(double longitude, double latitude) {
  std::string q = "?lon=";
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, longitude, std::chars_format::fixed, 6);
  q.append(buffer, r.ptr);
  q += "&lat=";
  r = std::to_chars(buffer, buffer + sizeof buffer, latitude, std::chars_format::fixed, 6);
  q.append(buffer, r.ptr);
  return q + "&outtype=JSON";
}

bool CJElevationInArea(double longitude, double latitude) {
  return longitude >= 120 && longitude <= 160 && latitude >= 20 && latitude <= 60;
}

int VltCJBK::StartElevationQuery(void* window, int message, const double point[3]) const {
  ElevationState* s = State();
  if (!s || !CJElevationInArea(point[0], point[1])) return 0;
  if (s->thread.joinable() || s->stop.load(std::memory_order_acquire)) return 0;
  s->window = window;
  s->message = message;
  s->record = CJElevationRecord{point[0], point[1], point[2]};
  CJHttpSettingsSetProxy(proxyName, proxyUser, proxyPassword);
  s->endpoint = Endpoint();
  s->thread = std::thread(ThreadMain, s);
  return 1;
}

int CJElevationQuery() {
  ElevationState* s = State();
  if (!s) return -1;
  const std::string query = CJElevationQueryText(s->record.longitude, s->record.latitude);
  {
    std::lock_guard lock(s->lastLock);
    if (s->record.elevation == 0.0 && query == s->lastQuery) {
      s->record.elevation = s->lastElevation;
      return 1;
    }
  }
  int status = 0;
  const std::string answer = Fetch(s->endpoint.empty() ? Endpoint() : s->endpoint, query, status, &s->stop);
  if (status != 200 || answer.empty()) return -1;
  double value = 0;
  const int result = CJElevationReadAnswer(answer, &value, &s->source);
  if (result < 0) return -1;
  s->record.elevation = value;
  std::lock_guard lock(s->lastLock);
  s->lastQuery = query;
  s->lastElevation = value;
  return result;
}

int CJElevationReadAnswer(const std::string& answer, double* elevation, std::string* source) {
  if (source && answer.find(kSourceMember) != std::string::npos) *source = ReadSource(answer);
  Elevation e;
  if (!ReadElevation(answer, e)) return -1;
  if (elevation) *elevation = e.value;
  return e.none ? 0 : 1;
}

KwString CJElevationLastResult() {
  const ElevationState* s = State();
  KwString out;
  if (s && !s->source.empty()) KwMultiByteToString(out, s->source.c_str());
  return out;
}

void CJElevationCloseThread() {
  ElevationState* s = State();
  if (!s || !s->thread.joinable()) return;
  // A notifier that closes from the query's own thread cannot wait for itself.
  if (s->thread.get_id() == std::this_thread::get_id()) s->thread.detach();
  else s->thread.join();
}

void CJElevationShutdown() {
  ElevationState* s = State();
  if (!s) return;
  s->Stop();
  s->notify = nullptr;
}

int CJElevationQuerySync(const double point[3], double* elevation) {
  ElevationState* s = State();
  if (!CJElevationInArea(point[0], point[1]) || !s) {
    if (elevation) *elevation = 0;
    return 0;
  }
  const std::string query = CJElevationQueryText(point[0], point[1]);
  {
    std::lock_guard lock(s->lastLock);
    if (point[2] == 0.0 && query == s->lastQuery) {
      if (elevation) *elevation = s->lastElevation;
      return 2;
    }
  }
  if (s->failed && s->Now() - s->failureTick < kRefusalMs) return 0;
  int status = 0;
  const std::string answer = Fetch(Endpoint(), query, status);
  double value = 0;
  const int result = status == 200 && !answer.empty() ? CJElevationReadAnswer(answer, &value, nullptr) : -1;
  if (result >= 0) {
    if (elevation) *elevation = value;
    std::lock_guard lock(s->lastLock);
    s->lastQuery = query;
    s->lastElevation = value;
    s->failed = false;
    return result;
  }
  s->failed = true;
  s->failureTick = s->Now();
  return 0;
}

KwString CJElevationResultText(intptr_t result, double elevation, const KwString& source) {
  if (result == 0) return u"*****";
  if (result < 0) return {};
  if (source.empty()) return KwFormat(u"%5.1f m", elevation);
  return KwFormat(u"%5.1f m (水平解像度 %s)", elevation, source);
}

KwString CJElevationStatusText(intptr_t result, double elevation) {
  if (result == 0) return u"*****";
  if (result < 0) return {};
  return KwFormat(u"%5.1f (m)", elevation);
}

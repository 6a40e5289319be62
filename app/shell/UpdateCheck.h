#pragma once
// The check for a newer release: a small CSV list at the address SetupSetup/ModuleUrl names
// the latest version and its download page. At start-up a worker thread only fetches the list
// and tells the main frame whether it got one (the frame then runs the quiet check); the
// update-check command runs the check on the main thread with a message for every outcome.
// No list exists for this build, so the address defaults to empty: the start-up check is then
// skipped and the command reports that nothing could be fetched.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/shell/UpdateList.h"
#include "platform/KwString.h"

class CFile;

// Results of a fetch (also the first parameter of the frame's update-check message).
inline constexpr int kUpdateFetchFailed = 0;   // no HTTP status 200
inline constexpr int kUpdateListTooShort = 1;  // 10 bytes or less
inline constexpr int kUpdateListFetched = 2;
inline constexpr int kUpdateLocalMode = 3;     // local mode: nothing was fetched

inline constexpr char16_t kUpdateFetching[] = u"ネットワークから更新情報を取り寄せています";
inline constexpr char16_t kUpdateNotFound[] = u"ネットワークから更新情報等を取得出来ませんでした";
inline constexpr char16_t kUpdateAlreadyLatest[] = u"既に最新版が起動しています";
inline constexpr char16_t kUpdateFoundFormat[] =
    u"更新された版 Ver %s ( %s ) が見つかりました\r\nダウンロードサイトを開きますか？";

// One GET of an http(s) address into the file; the HTTP status, or 0 when no answer came.
int HttpGetToFile(const KwString& address, CFile& file);
// The list at SetupSetup/ModuleUrl into the file.
int DownloadUpdateCsv(CFile& file);
// Fetches the list and answers kUpdateFetchFailed, kUpdateListTooShort or kUpdateListFetched.
int FetchUpdateInfo();
// Fetches the list into a temporary file and finds the program's row.
bool CompareUpdateCsv(UpdateRow& row);

// Stops a running start-up fetch (at exit) and waits for its thread.
void StopUpdateCheckThread();

#pragma once
// The one channel for why something failed. Functions keep the status codes their callers
// expect; where a failure is one a user may need to understand (an open, a fetch, a parse,
// a save), the place that fails also sets this thread's last error, and the operation the
// user started reads it to tell them why. A success does not clear it: a caller that wants
// a fresh reason clears it before the operation. The model's rule for turning it into what
// the user sees is stated in model/base/VltFileError.h.
#include "platform/KwString.h"

// Error codes: errno values keep their own numbers; the program's own reasons start here.
enum KwErrorCode : int {
  kKwErrNone = 0,
  kKwErrFirstOwn = 100000,
  kKwErrBadFormat = 100001,     // input is not in the expected form
  kKwErrTooLarge = 100002,      // a declared or actual size is past its limit
  kKwErrCancelled = 100003,     // the user or a caller stopped the operation
  kKwErrNetwork = 100004,       // a fetch failed (connection, status, time-out)
  kKwErrNotAvailable = 100005,  // the feature or decoder is not available here
  kKwErrBadArgument = 100006,   // a caller passed a value the function cannot use
  kKwErrAccess = 100007,        // a password, signature or permission was refused
};

struct KwLastErrorInfo {
  int code = kKwErrNone;  // the reason: an errno value or one of the codes above
  KwString message;       // the detail for the log: what failed, on what, and why
  // The status code the failing operation answered its caller with (the model's file and
  // data codes), 0 while none did; it chooses the text the user sees.
  int status = 0;
};

// Sets a fresh reason (status 0).
void KwSetLastError(int code, KwStringView message);
// Sets all three fields.
void KwSetLastError(const KwLastErrorInfo& info);
void KwSetLastError(int code, std::string_view utf8Message);
// Sets the code from errno (the C library's text when `context` is empty, else
// "context: text").
void KwSetLastErrorFromErrno(int errnoValue, KwStringView context = {});
void KwClearLastError();
const KwLastErrorInfo& KwGetLastError();

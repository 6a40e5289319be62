#pragma once
// How a failure reaches the user. One rule for all model code:
//
// 1. An operation that fails returns its failure value (0, false, null) and says why in one
//    call, VltFail(error, code, detail): the status code goes to the caller's optional
//    error output and, with the detail, to the thread's last error (platform/KwLastError.h),
//    so the two never disagree. A failure never leaves kVltErrNone in the output. Readers
//    that hand a file on to an older reader fail only when the last of them has refused it.
// 2. The code is one of the status codes below (the file and data codes the readers and
//    writers answer with). The detail is for the log, in plain English: what failed, on
//    which file or item, and the reason the system gave. Given no detail, VltFail keeps
//    the reason a lower call already set (the file layer's system error, an inner
//    VltFail), so a code passed up keeps its first detail.
// 3. What a user sees is VltReportFailure: the Japanese text of the code (VltFileErrorText,
//    the program's table of file and data error texts) with the detail below it; the
//    detail goes to the log at the same time. No model code puts user text into the last
//    error.
// 4. A success sets the output to kVltErrNone and leaves the last error alone; an
//    operation that a user starts clears the last error first (KwClearLastError), so the
//    reason it shows is its own.
#include <cstdint>

#include "platform/KwLastError.h"
#include "platform/KwString.h"

enum VltFileError : int32_t {
  kVltErrNone = 0,
  kVltErrCancelled = 9,       // the user (the progress object) stopped the operation
  kVltErrNoMemory = 90,       // too little memory, or a value was rejected
  kVltErrCannotOpen = 100,    // the file cannot be opened
  kVltErrCannotCreate = 101,  // no path, or the file cannot be created
  kVltErrReadFailed = 102,    // a read failed or came back short
  kVltErrWriteFailed = 103,   // a write failed
  kVltErrTempOpen = 104,      // a temporary file cannot be opened
  kVltErrTempWrite = 105,     // a temporary file cannot be written
  kVltErrLockedOpen = 106,    // the file cannot be opened locked
  kVltErrCannotLock = 107,    // the file cannot be locked
  kVltErrCannotMoveIntoPlace = 111,
  kVltErrBadLegacyHeader = 1001,  // the oldest generation's header is wrong
  kVltErrOtherKind = 1002,        // another kind or form of data file (try an older reader)
  kVltErrBroken = 1003,           // the data is broken
  kVltErrNoAccessFlag = 1004,     // the file needs a newer program (no access flag for it)
  kVltErrPassword = 1005,         // a password is needed or it is wrong
  kVltErrChecksum = 1006,         // the information block's checksum does not match
  kVltErrUnsupported = 1009,      // a data format this program does not support
  kVltErrNoData = 1010,           // no usable data (a project without layers, a table without fields)
  kVltErrLinkFailed = 1012,       // an attribute table's outside link cannot be opened
  kVltErrPasswordNeeded = 1014,   // a password is needed
  kVltErrSignature = 1015,        // a signed file's digest does not match
};

// The Japanese text a user sees for a status code; an empty text for codes without one
// (among them 0, 1007, 1008, 1011, 1012 and 1013).
KwString VltFileErrorText(int32_t code);

// Fails with `code`: stores it in the optional output and sets the thread's last error
// (the code as its status, the detail as its message). An empty detail keeps the reason a
// lower call set. Always returns 0, so that a failing operation can
// `return VltFail(error, code, detail);`.
int VltFail(int32_t* error, int32_t code, KwStringView detail = {});

// What a user sees for a failure: the text of `code` with `detail` on the lines below it
// (either may be empty).
KwString VltFailureText(int32_t code, KwStringView detail);
// The text to show for an operation that failed with `code`, and the log line of its
// detail: the last error's detail when the last error is that failure (its status is the
// code), else the code's text alone.
KwString VltReportFailure(int32_t code);

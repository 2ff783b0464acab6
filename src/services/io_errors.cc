/*
 * Keeps the one pending error of the services and turns it into an orderly end of the door. A
 * failing operation records its number in PendingError and its circumstances in g_note through
 * SetIoError; the caller then either takes the number with TakeIoResult and goes on, or lets
 * CheckIo stop the process. StepFailed offers both ways behind one call. Both stops run through
 * Stop, which closes the streams first and then, for an error, writes a short report to the caller
 * and a fuller one to the sysop. The note is not cleared with the number, so it describes the last
 * failure recorded.
 */
#include "services/io_errors.h"

#include <cstdio>
#include <cstring>

#include "dos/platform.h"
#include "services/text_stream.h"

// Zero means that nothing is pending. A second failure before the first is taken replaces it.
uint16_t PendingError = 0;

namespace {

// The last failure's request and subject: fixed storage, as the door
// allocates nothing once it runs.
struct FailureNote {
  IoRequest request = IoRequest::kUnknown;
  // Holds 255 characters and the terminator. An empty subject is also the mark for the caller's
  // line.
  char subject[256] = {};
  bool host_path = false;
};
FailureNote g_note;

}  // namespace

void SetIoError(int error, IoRequest request, std::string_view subject, bool subject_is_host_path) {
  // Callers pass a result straight in, so a success must not wipe out an earlier failure that
  // nobody has taken yet, nor its note.
  if (error == 0) return;
  PendingError = static_cast<uint16_t>(error);
  g_note.request = request;
  size_t n =
      subject.size() < sizeof g_note.subject - 1 ? subject.size() : sizeof g_note.subject - 1;
  if (n > 0) memcpy(g_note.subject, subject.data(), n);  // an empty subject may have no data
  g_note.subject[n] = 0;
  g_note.host_path = subject_is_host_path;
}

const char* IoErrorMeaning(int error) {
  switch (error) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 15:
      return "invalid drive";
    case 16:
      return "cannot remove the current directory";
    case 100:
      return "disk read error";
    case 101:
      return "disk full";
    case 102:
      return "file not assigned";
    case 103:
      return "file not open";
    case 104:
      return "file not open for input";
    case 105:
      return "file not open for output";
    case 106:
      return "invalid number";
    case 150:
      return "disk is write-protected";
    case 152:
      return "drive not ready";
    case 160:
      return "device write fault (the caller's line is gone)";
    case 161:
      return "device read fault";
    case 162:
      return "hardware failure";
    default:
      return "unknown error";
  }
}

void CheckIo(uint16_t segment, uint16_t offset) {
  if (PendingError != 0) ErrorStop(PendingError, segment, offset);
}

// Without `checks`, CheckIo comes back only when nothing is pending, so false is the true answer
// there.
bool StepFailed(StepChecks* checks, uint16_t segment, uint16_t offset) {
  if (checks == nullptr) {
    CheckIo(segment, offset);
    return false;
  }
  if (PendingError == 0) return false;
  const int error = TakeIoResult();
  // Only the first failure is kept, though each is cleared and answered with true. After error 2
  // at one step and 103 at a later one, `checks` still holds 2 and the place of the first.
  if (checks->error == 0) {
    checks->error = error;
    checks->segment = segment;
    checks->offset = offset;
  }
  return true;
}

int TakeIoResult() {
  int result = PendingError;
  PendingError = 0;
  return result;
}

namespace {

// Returns null for kUnknown, and the sysop's line then ends after the meaning of the error.
const char* RequestText(IoRequest request, bool about_caller) {
  switch (request) {
    case IoRequest::kOpen:
      return about_caller ? "opening the caller's line" : "opening";
    case IoRequest::kCreate:
      return "creating";
    case IoRequest::kAppend:
      return "appending to";
    case IoRequest::kRead:
      return about_caller ? "reading the caller's line" : "reading";
    case IoRequest::kWrite:
      return about_caller ? "writing to the caller" : "writing";
    case IoRequest::kClose:
      return about_caller ? "closing the caller's line" : "closing";
    case IoRequest::kReadNumber:
      return "reading a number from";
    case IoRequest::kChangeDir:
      return "changing to directory";
    case IoRequest::kMakeDir:
      return "making directory";
    case IoRequest::kRemoveDir:
      return "removing directory";
    case IoRequest::kUseStream:
      return about_caller ? "using the caller's line" : "using";
    case IoRequest::kUnknown:
      break;
  }
  return nullptr;
}

bool IsDirectoryRequest(IoRequest request) {
  return request == IoRequest::kChangeDir || request == IoRequest::kMakeDir ||
         request == IoRequest::kRemoveDir;
}

// "quarlo: runtime error 002 at 0003:0010: file not found: opening
// DORINFO1.DEF in /srv/bbs/node1": the sysop's log line for a report.
void ReportToSysop(dos::Platform& os, int error, uint16_t segment, uint16_t offset) {
  char line[1024];
  // snprintf returns the length the full text would have had, so n can pass the size of the
  // buffer. Each addition is made only while n is below it; otherwise `sizeof line - n` would wrap
  // to a huge size.
  int n = std::snprintf(line, sizeof line, "quarlo: runtime error %03d at %04X:%04X: %s",
                        error % 1000, segment, offset, IoErrorMeaning(error));
  const bool about_caller = g_note.subject[0] == 0;
  const char* request = RequestText(g_note.request, about_caller);
  if (request != nullptr && n < static_cast<int>(sizeof line)) {
    n += std::snprintf(line + n, sizeof line - n, ": %s%s%s", request, about_caller ? "" : " ",
                       g_note.subject);
    if (!about_caller && !g_note.host_path && n < static_cast<int>(sizeof line)) {
      char host[1024];
      // When the name has no host path, the line simply goes without the place.
      if (os.HostPathOf(g_note.subject, host, sizeof host) == 0) {
        if (IsDirectoryRequest(g_note.request)) {
          n += std::snprintf(line + n, sizeof line - n, " (%s)", host);
        } else {
          char* slash = nullptr;
          for (char* p = host; *p; ++p) {
            if (*p == '/') slash = p;
          }
          // For a file, the directory is enough, as its name is already in the line:
          // "/srv/bbs/node1/DORINFO1.DEF" is cut to "/srv/bbs/node1". When the only slash is the
          // first character it is kept, so that "/X" gives "/" and not an empty text.
          if (slash != nullptr) *(slash == host ? slash + 1 : slash) = 0;
          n += std::snprintf(line + n, sizeof line - n, " in %s", host);
        }
      }
    }
  }
  os.ReportToSysop(line);
}

void WriteHex4(dos::Platform& os, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Goes from the highest four bits to the lowest, with leading zeros: 0x0112 is written as
  // "0112".
  for (int shift = 12; shift >= 0; shift -= 4) {
    os.WriteDirect(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]));
  }
}

void WriteDirectText(dos::Platform& os, const char* text) {
  for (; *text; ++text) os.WriteDirect(static_cast<uint8_t>(*text));
}

[[noreturn]] void Stop(int exit_code, bool report, int error, uint16_t segment, uint16_t offset) {
  dos::Platform& os = dos::CurrentPlatform();
  SetStopping(true);
  // A stream is closed only when it is open in its own direction, as closing one that is not open
  // would itself be an error.
  if (StandardInput.Mode == StreamMode::kInput) Close(StandardInput);
  if (StandardOutput.Mode == StreamMode::kOutput) Close(StandardOutput);
  if (report) {
    WriteDirectText(os, "Runtime error ");
    // The remainder keeps each of the three places a single digit: 5 is written as "005", 106 as
    // "106".
    int number = error % 1000;
    os.WriteDirect(static_cast<uint8_t>('0' + number / 100));
    os.WriteDirect(static_cast<uint8_t>('0' + number / 10 % 10));
    os.WriteDirect(static_cast<uint8_t>('0' + number % 10));
    WriteDirectText(os, " at ");
    WriteHex4(os, segment);
    os.WriteDirect(':');
    WriteHex4(os, offset);
    WriteDirectText(os, ".\r\n");
    ReportToSysop(os, error, segment, offset);
  }
  // Only after the last write: with SIGPIPE back at its default, a write to
  // a closed connection would end the process before its exit code is set.
  os.RestoreHandlers();
  os.Exit(exit_code & 0xFF);
  __builtin_unreachable();  // Exit never returns; a test platform throws instead
}

}  // namespace

void StopDoor(int exit_code) { Stop(exit_code, false, 0, 0, 0); }

// The error number is also the exit code, cut to its low byte in Stop.
void ErrorStop(int error, uint16_t segment, uint16_t offset) {
  Stop(error, true, error, segment, offset);
}

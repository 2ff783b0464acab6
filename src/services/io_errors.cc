#include "services/io_errors.h"

#include "dos/platform.h"
#include "services/text_stream.h"

uint16_t PendingError = 0;

void SetIoError(int error) {
  if (error != 0) PendingError = static_cast<uint16_t>(error);
}

void CheckIo(uint16_t segment, uint16_t offset) {
  if (PendingError != 0) ErrorStop(PendingError, segment, offset);
}

int TakeIoResult() {
  int result = PendingError;
  PendingError = 0;
  return result;
}

namespace {

void WriteHex4(dos::Platform& os, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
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
  if (StandardInput.Mode == StreamMode::kInput) Close(StandardInput);
  if (StandardOutput.Mode == StreamMode::kOutput) Close(StandardOutput);
  if (report) {
    WriteDirectText(os, "Runtime error ");
    int number = error % 1000;
    os.WriteDirect(static_cast<uint8_t>('0' + number / 100));
    os.WriteDirect(static_cast<uint8_t>('0' + number / 10 % 10));
    os.WriteDirect(static_cast<uint8_t>('0' + number % 10));
    WriteDirectText(os, " at ");
    WriteHex4(os, segment);
    os.WriteDirect(':');
    WriteHex4(os, offset);
    WriteDirectText(os, ".\r\n");
  }
  // Only after the last write: with SIGPIPE back at its default, a write to
  // a closed connection would end the process before its exit code is set.
  os.RestoreHandlers();
  os.Exit(exit_code & 0xFF);
  __builtin_unreachable();  // Exit never returns; a test platform throws instead
}

}  // namespace

void StopDoor(int exit_code) { Stop(exit_code, false, 0, 0, 0); }

void ErrorStop(int error, uint16_t segment, uint16_t offset) {
  Stop(error, true, error, segment, offset);
}

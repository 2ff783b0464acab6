/*
 * Plays a DOS disk, console and command interpreter in memory, so that code written against the
 * platform can be run and made to fail at a chosen call. Files are kept by upper-case path;
 * opening, creating or locking one adds a handle with a path and a position, which the later calls
 * look up and Close removes. Calls return 0 or a DOS error number, and fields set by a test decide
 * which of them fail. InstallFakePlatform comes first in a test: it puts a new fake in place and
 * resets the shared streams and error state.
 */
#include "services/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "services/io_errors.h"
#include "services/text_stream.h"

namespace quarlo_test {

namespace {

// Makes lookups blind to case, as DOS names are. Only a to z change; accented bytes of a code page
// stay as they are.
std::string Upper(const char* text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

}  // namespace

// The root must exist from the start, or ChangeDir could not go back to it.
FakePlatform::FakePlatform() { dirs.insert("\\"); }

// Notes the call, then says whether it is the one to fail. Counting starts at 0, so fail_at 2 hits
// the third call and calls[2] names it; a negative fail_at hits none.
bool FakePlatform::Faulted(const std::string& kind, const std::string& target) {
  calls.push_back(kind + " " + target);
  return static_cast<int>(calls.size()) - 1 == fail_at;
}

// The standard handles are not entered by Open, Create or LockFile, so a handle missing from the
// table is reported as the console.
std::string FakePlatform::HandlePath(dos::Handle handle) const {
  auto it = handles_.find(handle);
  return it != handles_.end() ? it->second.path : "CON";
}

int FakePlatform::Open(const char* path, dos::Access access, dos::Handle* handle) {
  std::string key = Upper(path);
  log.push_back(std::string(access == dos::Access::kRead ? "open " : "open-rw ") + key);
  // An injected fault goes before an error set for the path, and that before error 2 for a missing
  // file. A refused open uses up no handle number.
  if (int e = Fault(access == dos::Access::kRead ? "open" : "open-rw", key)) return e;
  if (auto e = open_errors.find(key); e != open_errors.end()) return e->second;
  if (!files.count(key)) return 2;
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{key, 0, access == dos::Access::kReadWrite};
  return 0;
}

int FakePlatform::Create(const char* path, dos::Handle* handle) {
  std::string key = Upper(path);
  log.push_back("create " + key);
  if (int e = Fault("create", key)) return e;
  // Checked before the file is emptied, so a refused create leaves the old content in place.
  if (auto e = open_errors.find(key); e != open_errors.end()) return e->second;
  files[key].clear();
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{key, 0, true};
  return 0;
}

int FakePlatform::Read(dos::Handle handle, uint8_t* buffer, int size, int* got) {
  *got = 0;
  // A read on a handle opened for writing too is named apart: it is the
  // append's look for an end-of-file mark.
  auto open_file = handles_.find(handle);
  bool read_write = open_file != handles_.end() && open_file->second.read_write;
  if (int e = Fault(read_write ? "read-rw" : "read", HandlePath(handle))) return e;
  if (handle == dos::kStdInput) {
    // The console hands over one line at a time, as DOS line input does.
    int n = 0;
    while (n < size && console_pos_ < console_input.size()) {
      char c = console_input[console_pos_++];
      buffer[n++] = static_cast<uint8_t>(c);
      if (c == '\n') break;
    }
    // Nothing left to hand over is how the caller learns of the end of input; the flag lets a test
    // see that it was reached.
    if (n == 0) input_ended = true;
    *got = n;
    return 0;
  }
  // Set by a test to fail reads of files; console input has already returned above.
  if (read_error) return read_error;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  const std::string& data = files[it->second.path];
  // The inner min keeps the subtraction from wrapping when the position is past the end. With 10
  // bytes in the file and the position at 7, a request for 8 gets 3; at position 15 it gets 0.
  size_t n =
      std::min(static_cast<size_t>(size), data.size() - std::min(data.size(), it->second.position));
  std::memcpy(buffer, data.data() + it->second.position, n);
  it->second.position += n;
  *got = static_cast<int>(n);
  return 0;
}

int FakePlatform::Write(dos::Handle handle, const uint8_t* buffer, int size, int* written) {
  *written = 0;
  // Asks Faulted directly because a write can fail in two ways: with an error, or short, where
  // half is taken and 0 is still returned. The caller must then compare *written with the size it
  // asked for.
  if (Faulted("write", HandlePath(handle))) {
    if (!fail_short) return fail_error;
    size /= 2;  // a full disk takes only part
  }
  if (handle == dos::kStdOutput) {
    // Recorded before the error is returned, so refused writes are in the list too.
    output_write_sizes.push_back(size);
    if (write_error) return write_error;
    console_output.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    *written = size;
    return 0;
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  // A negative limit means none. Otherwise each write to a file takes at most that many bytes and
  // still returns 0.
  int n = short_write_bytes >= 0 ? std::min(size, short_write_bytes) : size;
  std::string& data = files[it->second.path];
  // Grows the file only when the write goes past its end; a gap left by a seek is filled with zero
  // bytes, and a write inside the file keeps what follows.
  if (data.size() < it->second.position + static_cast<size_t>(n)) {
    data.resize(it->second.position + static_cast<size_t>(n));
  }
  std::memcpy(data.data() + it->second.position, buffer, static_cast<size_t>(n));
  it->second.position += static_cast<size_t>(n);
  *written = n;
  return 0;
}

int FakePlatform::Seek(dos::Handle handle, int32_t offset, dos::SeekFrom from, int32_t* position) {
  if (int e = Fault("seek", HandlePath(handle))) return e;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  size_t base = from == dos::SeekFrom::kEnd ? files[it->second.path].size() : 0;
  // A negative offset wraps as size_t and the sum wraps back: 100 bytes and -1 from the end give
  // 99.
  it->second.position = base + static_cast<size_t>(offset);
  *position = static_cast<int32_t>(it->second.position);
  return 0;
}

int FakePlatform::Truncate(dos::Handle handle) {
  if (int e = Fault("truncate", HandlePath(handle))) return e;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return 6;
  // Cuts at the handle's position, so the caller seeks first; a position past the end lengthens
  // the file with zeros.
  files[it->second.path].resize(it->second.position);
  return 0;
}

int FakePlatform::Close(dos::Handle handle) {
  log.push_back("close");
  // The handle is gone whether or not the close reports a failure. Closing
  // a lock's handle is named apart: it only lets the next door in.
  auto open_file = handles_.find(handle);
  bool lock = open_file != handles_.end() && open_file->second.lock;
  // Has to come before the erase, which would take away the path and the lock flag that name the
  // call. An unknown handle still returns 6, whatever the fault says.
  int e = Fault(lock ? "unlock" : "close", HandlePath(handle));
  if (!handles_.erase(handle)) return 6;
  return e;
}

bool FakePlatform::IsDevice(dos::Handle handle) {
  return handle == dos::kStdOutput ? output_is_device : false;
}

// Keeps no exclusion of its own: a second lock on the same path succeeds unless a test has put the
// path in lock_errors.
int FakePlatform::LockFile(const char* path, dos::Handle* handle) {
  std::string key = Upper(path);
  log.push_back("lock " + key);
  if (int e = Fault("lock", key)) return e;
  if (auto e = lock_errors.find(key); e != lock_errors.end()) return e->second;
  if (auto e = open_errors.find(key); e != open_errors.end()) return e->second;
  files[key];  // created empty when missing
  *handle = next_handle_++;
  handles_[*handle] = OpenFile{key, 0, true, true};
  return 0;
}

void FakePlatform::SelectDrive(int drive) {
  // An unmapped drive is ignored without an error, so the caller learns of it only by asking for
  // the current drive.
  if (mapped_drives.count(drive)) current_drive = drive;
}

int FakePlatform::GetCurrentDir(int drive, char* out, int capacity) {
  // Here 0 means the current drive and 1 means A, while the tables count A as 0.
  int d = drive == 0 ? current_drive : drive - 1;
  if (!mapped_drives.count(d)) return 15;
  std::snprintf(out, static_cast<size_t>(capacity), "%s", current_dirs[d].c_str());
  return 0;
}

int FakePlatform::ChangeDir(const char* path) {
  log.push_back(std::string("chdir ") + path);
  if (int e = Fault("chdir", path)) return e;
  std::string key = Upper(path);
  if (key.size() >= 2 && key[1] == ':') key = key.substr(2);
  if (!dirs.count(key)) return 3;
  // Kept the way DOS reports it, without the leading backslash: C:\WORK\A is stored as WORK\A. The
  // root is a single backslash, which this line leaves alone and the next turns into an empty
  // string.
  current_dirs[current_drive] = key.size() > 1 && key[0] == '\\' ? key.substr(1) : key;
  if (current_dirs[current_drive] == "\\") current_dirs[current_drive].clear();
  return 0;
}

int FakePlatform::MakeDir(const char* path) {
  log.push_back(std::string("mkdir ") + path);
  if (int e = Fault("mkdir", path)) return e;
  if (auto e = open_errors.find(Upper(path)); e != open_errors.end()) return e->second;
  // The insert fails for a directory that is already there, and that returns error 5.
  return dirs.insert(Upper(path)).second ? 0 : 5;
}

int FakePlatform::RemoveDir(const char* path) {
  log.push_back(std::string("rmdir ") + path);
  if (int e = Fault("rmdir", path)) return e;
  if (auto e = open_errors.find(Upper(path)); e != open_errors.end()) return e->second;
  // A program's file left in the work directory keeps it there.
  for (const auto& [name, count] : changes) {
    // A name without a backslash counts as lying in the work directory. Names whose file has since
    // been deleted do not keep it.
    if (name.find('\\') == std::string::npos && files.count(name)) return 5;
  }
  return dirs.erase(Upper(path)) ? 0 : 3;
}

// Acts out the few commands known here by their effect on the files. There is no result to return,
// so a program that failed or is unknown shows only in the file it did not make.
void FakePlatform::Execute(const char* program, const char* command_tail) {
  if (Faulted("exec", command_tail)) return;  // the program could not be started
  executed.push_back(std::string(program) + "|" + command_tail);
  std::vector<std::string> words;
  std::istringstream split(command_tail);
  for (std::string word; split >> word;) words.push_back(Upper(word.c_str()));
  if (words.size() < 3) return;
  auto make = [&](const std::string& name, const std::string& bytes) {
    files[name] = bytes;
    // Counts each making of a file, so StampFile shows a change even when the new bytes equal the
    // old.
    ++changes[name];
  };
  if ((words[1] == "PAK" || words[1] == "LHARC") && words[2] == "A") {
    make(words.back(), "archive");
  } else if (words[1] == "ZIP2EXE") {
    // Leaves the result in the current directory: \OUT\GAME gives GAME.EXE. Without a backslash
    // rfind returns npos, which plus 1 is 0, and the whole name is used.
    make(words[2].substr(words[2].rfind('\\') + 1) + ".EXE", "MZ");
  } else if (words[1] == "COPY" && words.size() >= 4 && files.count(words[2])) {
    make(words[3], files[words[2]]);
  } else if (words[1] == "DEL") {
    files.erase(words[2]);
  }
}

int FakePlatform::CutLastLine(const char* path, const char* line, int length) {
  auto file = files.find(Upper(path));
  if (file == files.end()) return 2;
  std::string& text = file->second;
  const std::string wanted(line, static_cast<size_t>(length));
  const size_t mark = text.find('\x1a');
  // Searches backwards from the end-of-file mark, if there is one. The stop at 0 is needed because
  // at - 1 would wrap and start the search again from the end.
  for (size_t at = text.rfind(wanted, mark == std::string::npos ? std::string::npos : mark);
       at != std::string::npos; at = at == 0 ? std::string::npos : text.rfind(wanted, at - 1)) {
    // A match must start a line and end before the mark. Looking for "AB\r\n" in "AB\r\nXAB\r\n",
    // the hit at 5 follows an X and is passed over, and the one at 0 is cut.
    if ((at == 0 || text[at - 1] == '\n') &&
        (mark == std::string::npos || at + wanted.size() <= mark)) {
      text.erase(at, wanted.size());
      return 0;
    }
  }
  return 2;
}

int FakePlatform::EmptyDir(const char* path, bool remove) {
  for (auto made = changes.begin(); made != changes.end(); ++made) {
    if (made->first.find('\\') == std::string::npos) files.erase(made->first);
  }
  if (remove) dirs.erase(Upper(path));
  return 0;
}

int FakePlatform::StampFile(const char* path, FileStamp* stamp) {
  *stamp = FileStamp();
  auto file = files.find(Upper(path));
  // A missing file is no error: the call returns 0 and the stamp says that it does not exist.
  if (file == files.end()) return 0;
  stamp->exists = true;
  stamp->size = static_cast<int64_t>(file->second.size());
  // A count and not a time: it grows when Execute makes the file, while Write leaves it alone.
  stamp->modified = changes[file->first];
  return 0;
}

// The fake belongs to the static pointer, so a reference from an earlier call is dead after the
// next one. Fresh streams and a cleared error keep one test's leftovers out of the next.
FakePlatform& InstallFakePlatform() {
  static std::unique_ptr<FakePlatform> fake;
  fake = std::make_unique<FakePlatform>();
  dos::SetPlatform(fake.get());
  PendingError = 0;
  SetStopping(false);
  StandardInput = TextStream{};
  StandardOutput = TextStream{};
  Bind(StandardInput, "");
  OpenRead(StandardInput);
  Bind(StandardOutput, "");
  OpenWrite(StandardOutput);
  return *fake;
}

}  // namespace quarlo_test

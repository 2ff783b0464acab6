// A file written under a temporary name and renamed onto its own name only
// when whole: PKUNZIP's members, and through ReplacingFile every archive
// and program our writers make.
//
// Where the file system can, the file has no name while it is written
// (O_TMPFILE), so that even SIGKILL leaves nothing of it; it gets its
// temporary name when Finish closes it. Until it is renamed the named file
// is removed on every way out: by the destructor, and when one of the
// signals that end a program arrives
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2):
// the handler removes the file and then ends the program by that same
// signal, as it would have ended without us. A signal the program ignores
// is left as it is; one it handles itself is its own, and a handler that
// ends the program (dos/signals.h: SIGTERM and the crashes) calls
// RemoveTemporaryFileNow first. SIGXFSZ is ignored from the first Create
// on, so that a file-size limit shows as a failed write (EFBIG) instead of
// killing the program with the file in place. One temporary file at a
// time. The file is made, written and renamed through Host()
// (dos/host_files.h); only a signal handler removes it with the host's own
// call.
#pragma once

#include <ctime>
#include <string>

namespace dos {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  // Closes the file and removes it, unless it was renamed.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates a new empty file, `prefix` followed by six random characters,
  // exclusively (so it is no link); a prefix without a directory puts it in
  // the current one. 0, or the errno (EBUSY while another temporary file
  // exists).
  int Create(const char* prefix);
  int fd() const { return fd_; }
  // The file's temporary name once it has one ("" before).
  const char* name() const;
  // Gives the file mode 0666 less the umask and `modified` as its times
  // (when not -1), and closes it. 0, or the errno of a failed close (the
  // file system may report a failed write only then).
  int Finish(time_t modified);
  // Renames the finished file onto `name` in the current directory; an
  // existing file or link of that name is replaced only when `replace`
  // (EEXIST otherwise). 0, or the errno; the file is removed on failure.
  int RenameTo(const std::string& name, bool replace);
  // Closes the file and removes it; the object can Create again.
  void Discard();

 private:
  void Remove();
  // Takes `name` as the file's temporary name, for the signal handlers.
  int Adopt(const std::string& name);
  // Lets the next temporary file be made.
  void Release();

  int fd_ = -1;
  bool exists_ = false;  // it has its temporary name
  std::string prefix_;   // for the name Finish gives a file without one
  bool held_ = false;    // this is the one temporary file of the moment
};

// Removes the temporary file, if there is one, with nothing but
// async-signal-safe calls: for a signal handler about to end the program.
void RemoveTemporaryFileNow();

}  // namespace dos

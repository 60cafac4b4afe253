#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "language/Language.h"
#include "platform/RegularFile.h"

namespace k58 {

// Reads a whole regular file of at most `largest` bytes; false with the
// reason in that language when it cannot: missing, unreadable, a FIFO, a
// device or a folder, or larger. Nothing waits on a FIFO or a device.
bool ReadFileText(const std::string& path, std::size_t largest, std::string& text,
                  std::string& error, Language language = Language::English);
// Why a file was not read, in that language.
std::string FileFaultText(const FileOpening& opening, std::size_t largest, Language language);

// A file written whole or not at all: the text goes to a new file beside the
// target, readable by its owner only, and takes the target's name only once
// it is safely on disk. Until then an existing file of that name is untouched.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the new file; false with the reason (a missing folder, no right to
  // write there, a folder or a device under that name, which the file could
  // never replace or must not).
  bool Create(const std::string& path, std::string& error, Language language = Language::English);
  // Writes the text and puts the file in place.
  bool Commit(const std::string& text, std::string& error);

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;  // of the temporaries removed on a signal
};

// Writes the text whole to a new file in the folder, readable by its owner
// only, under the first name that no file has yet: name(1), name(2), ...
// Each name is taken exclusively, so programs writing at the same moment never
// replace one another's file, and a file under its final name is always
// complete (the text is written and synced under a hidden name first). The
// path taken, or false with the reason.
bool WriteUnderFreeName(const std::string& folder, const std::function<std::string(int)>& name,
                        const std::string& text, std::string& path, std::string& error);

// Lets SIGINT, SIGTERM and SIGHUP remove the temporary files of NewFile and
// WriteUnderFreeName that exist at that moment before the program ends as
// the signal would have ended it. A signal the program ignores stays ignored.
void RemoveTemporariesOnSignal();

// A file of the program's own that lives only while it runs (a link, say)
// is removed on those signals too, until it is forgotten again; the slot to
// forget it by, -1 when none was free.
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int& slot);

// Removes the hidden files of WriteUnderFreeName in the folder that are more
// than an hour old: left by a program that was killed while writing.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace k58

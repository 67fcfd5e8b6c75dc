// qvtool: the engine driver. It runs one archive command through the engine's object interface
// (nothing else of the engine is visible here) and prints what the benchmarks and interop tests read:
//
//   qvtool list ARCHIVE                 one member a line: name, size, compressed size, method, CRC-32, time
//   qvtool test ARCHIVE
//   qvtool extract ARCHIVE FOLDER
//   qvtool add ARCHIVE PATH... [--method M] [--level 0-9] [--zipx] [--encrypt zip20|aes128|aes256]
//                  [--update | --freshen | --move] [--hidden] [--exclude PATH]...
//   qvtool delete ARCHIVE NAME...
//   any command: [--password-fd N]      the password is read from file descriptor N, never from argv
//
// add stores each PATH under the name it is given by, relative to the working folder (a folder with
// everything below it, "." the working folder's contents; leading "/" and "../" steps are left out); a
// wildcard, when quoted, matches names in its folder and every folder below. Members get the engine's
// best method for each file type unless --method says otherwise, at level 6 unless told; a new archive
// named .lha, .lzh or .lzs is an LHA one (levels 0-5 give -lh5-, 6 -lh6-, 7-9 -lh7-, store -lh0-), any
// other name a Zip one;
// --update and --freshen replace the members whose file is newer (neither adds new files), --move
// removes the archived sources afterwards; --hidden takes dot-files too.
//
// Exit status 0 on success, 2 when the engine does not support the operation (yet), 1 for any other
// engine failure (its code and text on stderr), 64 for a bad command line. List lines are tab-separated;
// a name's backslashes and control characters are escaped as \\ and \xHH.
#include <time.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "QvToolArgs.h"
#include "QvToolHeap.h"
#include "QvToolPaths.h"
#include "qvengine/QvEngine.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNotSupported = 2;
constexpr int kExitUsage = 64;

// Ending the process without the C++ teardown; sanitizer builds end normally so that their leak
// check still sees every object the engine left.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kQuickExit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kQuickExit = false;
#else
constexpr bool kQuickExit = true;
#endif
#else
constexpr bool kQuickExit = true;
#endif

const char kUsage[] =
    "usage: qvtool list ARCHIVE\n"
    "       qvtool test ARCHIVE\n"
    "       qvtool extract ARCHIVE FOLDER\n"
    "       qvtool add ARCHIVE PATH... [--method store|deflate|deflate64|bzip2|jpeg|lzma|mp3|ppmd|wavpack|xz|zstd|best]\n"
    "                  [--level 0-9 (6)] [--zipx] [--encrypt zip20|aes128|aes256]\n"
    "                  [--update | --freshen | --move] [--hidden] [--exclude PATH]...\n"
    "       qvtool delete ARCHIVE NAME...\n"
    "       (every command takes --password-fd N and --type TYPE, such as vdisk for a folder or lha;\n"
    "        add makes an archive that does not exist an LHA one for .lha, .lzh and .lzs names, else Zip;\n"
    "        LHA takes --level 0-5 (-lh5-), 6 (-lh6-), 7-9 (-lh7-) and --method store (-lh0-))\n";

// The type of an archive that add is about to create, by its name: .lha, .lzh and .lzs are LHA
// archives, every other name a Zip archive.
std::string NewArchiveType(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".lha" || ext == ".lzh" || ext == ".lzs" ? "lha" : "zip";
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Prints the engine's error and answers the exit status for it.
int Report(QvArchive& archive, const char* what, const QvErrorRef& error) {
  if (!error) {
    std::cerr << "qvtool: " << what << " failed\n";
    return kExitFailed;
  }
  std::string text = error->localizedDescription().value_or(archive.getArcLibErrorString(*error, 40));
  text = Trimmed(text);
  bool unsupported = error->code() == 1 || error->code() == 2;
  std::cerr << "qvtool: " << what << ": error " << error->code() << ": " << (text.empty() ? "(no text)" : text);
  if (unsupported) std::cerr << " (not supported)";
  std::cerr << "\n";
  return unsupported ? kExitNotSupported : kExitFailed;
}

void Warn(QvArchive& archive, const char* what, const QvErrorRef& error) {
  if (!error) return;
  std::cerr << "qvtool: " << what << ": warning " << error->code() << ": "
            << Trimmed(error->localizedDescription().value_or(archive.getArcLibErrorString(*error, 10))) << "\n";
}

// Appends a member name as one list cell: a backslash and every control character (tab and line ends
// included) are written as escapes, so no stored name can forge or split a line.
void AppendCell(std::string& out, const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  for (unsigned char c : name) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

void AppendNumber(std::string& out, long long v) {
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}

// Appends the local wall-clock text of a date ("-" for none). The text of each second is kept in a
// small table, since the members of an archive share few distinct times; a miss costs one localtime_r.
void AppendTime(std::string& out, const std::optional<QvDate>& date) {
  if (!date) {
    out += '-';
    return;
  }
  struct Slot {
    time_t t = 0;
    bool used = false;
    char text[20];
  };
  static Slot slots[256];
  const time_t t = std::chrono::system_clock::to_time_t(*date);
  Slot& slot = slots[static_cast<unsigned long long>(t) % 256];
  if (!slot.used || slot.t != t) {
    struct tm parts {};
    localtime_r(&t, &parts);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    if (std::strlen(buf) != 19) {  // a year of more than four digits: not kept
      out += buf;
      return;
    }
    std::memcpy(slot.text, buf, 20);
    slot.t = t;
    slot.used = true;
  }
  out.append(slot.text, 19);
}

// A quiet delegate: the engine's messages go to stderr; prompts get the engine's defaults, except the
// password prompt, which offers the --password-fd password once, and a member whose path climbs out of
// the destination, which is skipped (the engine names it) while the rest are extracted.
class ToolDelegate : public QvArchiveDelegate {
 public:
  explicit ToolDelegate(std::optional<std::string> password) : password_(std::move(password)) {}
  std::optional<bool> responseForMessage(QvArchive&, const std::string& text, int64_t level, int64_t) override {
    if (level >= 10) std::cerr << "qvtool: " << Trimmed(text) << "\n";
    return true;
  }
  std::optional<int> passwordForFilename(std::optional<std::string>& password, const std::string&, int) override {
    if (!password_ || offered_) return 2;
    offered_ = true;
    password = password_;
    return 1;
  }
  std::optional<int> dotDotPromptForFileName(const std::string& target) override {
    std::cerr << "qvtool: skipped \"" << target << "\": its path leads outside the destination folder\n";
    ++skipped_;
    return 1;
  }
  int64_t skipped() const { return skipped_; }

 private:
  std::optional<std::string> password_;
  bool offered_ = false;
  int64_t skipped_ = 0;
};

std::unique_ptr<QvArchive> Open(const std::string& name, const std::optional<std::string>& type, int& status) {
  std::optional<std::string> t = type ? type : QvArchiveFactory::detectArchiveTypeAtPath(name);
  if (!t) {
    std::error_code ec;
    bool exists = std::filesystem::exists(name, ec);
    std::cerr << "qvtool: " << name << (exists ? ": not an archive of a known type\n" : ": no such file\n");
    status = kExitFailed;
    return nullptr;
  }
  std::unique_ptr<QvArchive> archive = QvArchiveFactory::archiveWithName(name, t);
  if (!archive) {
    std::cerr << "qvtool: " << name << ": the engine makes no archive object for type " << *t
              << " (not supported)\n";
    status = kExitNotSupported;
  }
  return archive;
}

bool Load(QvArchive& archive, const std::optional<std::string>& password, int& status) {
  QvErrorRef error;
  if (archive.loadWithPassword(password, &error)) return true;
  status = Report(archive, "load", error);
  return false;
}

// The listing goes out through one buffer written in large blocks.
int List(QvArchive& archive) {
  int64_t n = archive.numberOfFiles();
  std::string out;
  out.reserve(1 << 20);
  auto flush = [&] {
    if (!out.empty()) std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  };
  static const char hex[] = "0123456789abcdef";
  for (int64_t i = 0; i < n; ++i) {
    QvErrorRef error;
    std::unique_ptr<QvFileDetails> d = archive.fileInArchive(i, &error);
    if (!d) {
      flush();
      std::fflush(stdout);
      return Report(archive, "list", error);
    }
    AppendCell(out, d->filename());
    out += '\t';
    AppendNumber(out, d->uncompressedSize());
    out += '\t';
    AppendNumber(out, d->compressedSize());
    out += '\t';
    out += QvMethodName(d->compressionMethod());
    out += '\t';
    if (auto c = d->crc32()) {
      for (int k = 7; k >= 0; --k) out += hex[(*c >> (4 * k)) & 15];
    } else {
      out += '-';
    }
    out += '\t';
    AppendTime(out, d->dateModified());
    out += '\n';
    if (out.size() >= (1 << 20)) flush();
  }
  flush();
  std::fflush(stdout);
  return kExitOk;
}

int Finish(QvArchive& archive, const char* what, bool ok, const QvErrorRef& error) {
  if (!ok) return Report(archive, what, error);
  Warn(archive, what, error);
  return kExitOk;
}

int Run(const QvToolArgs& a) {
  const std::string& cmd = a.command;
  size_t want = cmd == "extract" ? 2 : 1;
  bool many = cmd == "add" || cmd == "delete";
  if ((cmd != "list" && cmd != "test" && cmd != "extract" && !many) ||
      (many ? a.operands.size() < 2 : a.operands.size() != want)) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (cmd != "add" && (a.method || a.level || a.zipx || a.encrypt || a.change || a.hidden || !a.excludes.empty())) {
    std::cerr << "qvtool: --method, --level, --zipx, --encrypt, --update, --freshen, --move, --hidden and "
                 "--exclude belong to add\n";
    return kExitUsage;
  }
  for (const std::string& operand : a.operands) {
    if (operand.empty()) {
      std::cerr << "qvtool: an empty name\n";
      return kExitUsage;
    }
  }
  std::optional<std::string> password;
  if (a.passwordFd) {
    password = QvReadPassword(*a.passwordFd);
    if (!password) {
      std::cerr << "qvtool: cannot read a password from file descriptor " << *a.passwordFd << "\n";
      return kExitUsage;
    }
  }
  if (a.encrypt && !password) {
    std::cerr << "qvtool: --encrypt needs --password-fd\n";
    return kExitUsage;
  }

  const std::string& name = a.operands[0];
  int status = kExitOk;
  std::optional<std::string> type = a.type;
  if (cmd == "add" && !type) {
    std::error_code ec;
    if (a.zipx) type = "zipx";
    else if (!std::filesystem::exists(name, ec)) type = NewArchiveType(name);
  }
  std::unique_ptr<QvArchive> archive = Open(name, type, status);
  if (!archive) return status;
  // The process ends right after the command (main): the archive object, with every member it
  // loaded, is left to the system instead of being taken apart piece by piece.
  struct Leave {
    std::unique_ptr<QvArchive>& a;
    ~Leave() {
      if (kQuickExit) (void)a.release();
    }
  } leave{archive};
  ToolDelegate delegate(password);
  archive->setDelegate(&delegate);
  struct Clear {
    QvArchive& a;
    ~Clear() { a.setDelegate(nullptr); }
  } clear{*archive};

  if (cmd != "add" || archive->alreadyExists()) {
    if (!Load(*archive, password, status)) return status;
  }
  QvErrorRef error;
  if (cmd == "list") return List(*archive);
  if (cmd == "test") {
    QvArcTestOptions options;
    if (password) options.setEncryptionPassword(password);
    bool ok = archive->testFilesWithOptions(options, &error);
    return Finish(*archive, "test", ok, error);
  }
  if (cmd == "extract") {
    QvArcExtractOptions options;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(a.operands[1], ec);
    options.setExtractTo(folder.string());
    auto info = archive->supportInfo();
    if (info && info->supportsExtractOverwriteAll()) options.setOverwriteAll(true);
    // Every member: the single-member and tar formats extract nothing without it.
    if (info && info->supportsExtractProcessAllFiles()) options.setProcessAllFiles(true);
    if (password && info && info->supportsExtractPassword()) options.setEncryptionPassword(password);
    bool ok = archive->extractFilesWithOptions(options, &error);
    // The engine's note that it went on past a skipped member is no failure of its own; the run still
    // fails, as not every member was written.
    if (delegate.skipped() > 0 && (ok || (error && error->code() == 220))) {
      std::cerr << "qvtool: extract: " << delegate.skipped() << (delegate.skipped() == 1 ? " member" : " members")
                << " skipped, the others extracted\n";
      return kExitFailed;
    }
    return Finish(*archive, "extract", ok, error);
  }
  if (cmd == "add") {
    QvArcAddOptions options;
    if (a.method) options.setCompressionMethod(*QvCompressionMethodOptionOf(*a.method));
    // Without a level the engine would take 0, which stores Deflate members: the usual 6 instead.
    options.setCompressionLevel(a.level.value_or(6));
    if (a.encrypt) {
      options.setEncryptionMethodOption(*QvEncryptionMethodOptionOf(*a.encrypt));
      options.setEncryptionPassword(password);
    }
    if (a.hidden) options.setIncludeHiddenSystem(true);
    for (size_t i = 1; i < a.operands.size(); ++i) {
      QvToolInclude inc = QvIncludeOfNamedPath(a.operands[i]);
      options.includeFile(inc.path, inc.folder, inc.recurse);
    }
    // An exclude without a folder part matches file names anywhere; one with a folder part matches the
    // files' full paths, so it is made absolute, and a folder stands for everything below it.
    for (const std::string& x : a.excludes) {
      if (x.find('/') == std::string::npos) {
        options.excludeFile(x, true);
        continue;
      }
      std::error_code ec;
      std::filesystem::path p = std::filesystem::absolute(x, ec).lexically_normal();
      if (!p.has_filename()) p = p.parent_path();
      bool folder = x.find_first_of("*?") == std::string::npos && std::filesystem::is_directory(p, ec);
      options.excludeFile(folder ? (p / "*").string() : p.string(), true);
    }
    const std::string change = a.change.value_or("add");
    bool ok = change == "update"    ? archive->updateFiles(options, &error)
              : change == "freshen" ? archive->freshenFiles(options, &error)
              : change == "move"    ? archive->moveFiles(options, &error)
                                    : archive->addFiles(options, &error);
    return Finish(*archive, change.c_str(), ok, error);
  }
  QvArcDeleteOptions options;
  for (size_t i = 1; i < a.operands.size(); ++i) options.includeFile(a.operands[i], false);
  bool ok = archive->deleteFiles(options, &error);
  return Finish(*archive, "delete", ok, error);
}

}  // namespace

int main(int argc, char** argv) {
  QvTuneHeapForOneRun();
  std::string why;
  std::optional<QvToolArgs> args = QvParseToolArgs(argc, argv, why);
  if (!args) {
    std::cerr << "qvtool: " << why << "\n" << kUsage;
    return kExitUsage;
  }
  int status = kExitFailed;
  try {
    status = Run(*args);
  } catch (const std::exception& e) {
    std::cerr << "qvtool: " << e.what() << "\n";
  }
  if (kQuickExit) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  QvEngineShutdown();  // no engine thread outlives main
  return status;
}

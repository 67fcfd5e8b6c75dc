// Option parsing and the value tables of qvtool.
#include "QvToolArgs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

// Accepts a decimal number only if it fills the whole string and lies within lo to hi; out is left
// untouched on failure. "7" passes, "7x" fails because end stops at the x.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// Walks the words once and stops at the first bad one. Options and operands may be mixed in any
// order; the command word itself is not checked here.
std::optional<QvToolArgs> QvParseToolArgs(int argc, char** argv, std::string& why) {
  QvToolArgs a;
  if (argc < 2) {
    why = "no command";
    return std::nullopt;
  }
  a.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances the loop's own index, so the value is not read again as an option. The next word is
    // taken whatever it looks like: "--method --zipx" fails as an unknown method named --zipx.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        why = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--method") {
      if (!value(v)) return std::nullopt;
      // The lookup only checks the name; the name is what gets stored, and its number has to be
      // looked up again later.
      if (!QvCompressionMethodOptionOf(v)) {
        why = "unknown method " + v;
        return std::nullopt;
      }
      a.method = v;
    } else if (arg == "--level") {
      int level = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseInt(v, 0, 9, level)) {
        why = "level must be 0 to 9";
        return std::nullopt;
      }
      a.level = level;
    } else if (arg == "--zipx") {
      a.zipx = true;
    } else if (arg == "--encrypt") {
      if (!value(v)) return std::nullopt;
      if (!QvEncryptionMethodOptionOf(v)) {
        why = "unknown encryption " + v;
        return std::nullopt;
      }
      a.encrypt = v;
    } else if (arg == "--update" || arg == "--freshen" || arg == "--move") {
      // Drops the two dashes, so "--move" is stored as "move". Repeating the same option is
      // accepted; only a different one conflicts.
      std::string change = arg.substr(2);
      if (a.change && *a.change != change) {
        why = "--update, --freshen and --move exclude each other";
        return std::nullopt;
      }
      a.change = change;
    } else if (arg == "--hidden") {
      a.hidden = true;
    } else if (arg == "--exclude") {
      if (!value(v)) return std::nullopt;
      a.excludes.push_back(v);
    } else if (arg == "--type") {
      if (!value(v)) return std::nullopt;
      a.type = v;
    } else if (arg == "--password-fd") {
      int fd = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseInt(v, 0, 1 << 20, fd)) {
        why = "bad file descriptor " + v;
        return std::nullopt;
      }
      a.passwordFd = fd;
    } else if (arg == "--password" || arg.rfind("--password=", 0) == 0) {
      // The message leaves out the argument, so a password typed as "--password=..." is not echoed
      // to the terminal or a log.
      why = "passwords are read from --password-fd only";
      return std::nullopt;
    } else if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
      why = "unknown option " + arg;
      return std::nullopt;
    } else {
      // A bare "--" and words with a single dash, such as "-x", also end up here as operands.
      a.operands.push_back(arg);
    }
  }
  return a;
}

std::optional<std::string> QvReadPassword(int fd) {
  std::string out;
  char c;
  for (;;) {
    // Reading one byte at a time leaves whatever follows the line end in the descriptor for a
    // later reader.
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    out.push_back(c);
    // The check follows the append, so 4096 bytes are accepted and the 4097th gives nullopt.
    if (out.size() > 4096) return std::nullopt;
  }
  // A line ended by CR LF would otherwise leave the CR in the password; just one is removed.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// Names must match exactly, in lower case. These numbers are not those of QvMethodName: xz is 10
// here but 47 there, where 10 means shrunk.
std::optional<int> QvCompressionMethodOptionOf(const std::string& name) {
  static const std::map<std::string, int> table = {{"best", 1},  {"store", 2}, {"bzip2", 3}, {"deflate", 4},
                                                   {"deflate64", 5}, {"jpeg", 6},  {"lzma", 7},  {"ppmd", 8},
                                                   {"wavpack", 9}, {"xz", 10},  {"mp3", 11},  {"zstd", 12}};
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// zip20 maps to 0, so callers must test whether the optional holds a value, not whether the number
// is nonzero.
std::optional<int> QvEncryptionMethodOptionOf(const std::string& name) {
  static const std::map<std::string, int> table = {{"zip20", 0}, {"aes128", 3}, {"aes256", 5}};
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Answers for every number: one absent from the table, such as 18, becomes "method-18".
std::string QvMethodName(int method) {
  static const std::map<int, const char*> names = {
      {0, "none"},       {1, "other"},      {2, "stored"},    {3, "bzip2"},     {4, "deflate"},
      {5, "deflate64"},  {6, "jpeg"},       {7, "lzma"},      {8, "ppmd"},      {9, "wavpack"},
      {10, "shrunk"},    {11, "reduced1"},  {12, "reduced2"}, {13, "reduced3"}, {14, "reduced4"},
      {15, "imploded"},  {16, "tokenized"}, {17, "dcl-imploded"}, {23, "lh0"}, {24, "lh1"}, {25, "lh2"},
      {26, "lh3"},       {27, "lh4"},       {28, "lh5"},      {29, "lh6"},      {30, "lh7"},
      {31, "lzs"},       {32, "lz4"},       {33, "lz5"},      {34, "lhd"},      {36, "lzma2"}, {38, "compress"},
      {46, "ntfs-compressed"}, {47, "xz"}, {48, "mp3"},       {49, "zstd"},     {50, "duplicate"},
  };
  auto it = names.find(method);
  if (it == names.end()) return "method-" + std::to_string(method);
  return it->second;
}

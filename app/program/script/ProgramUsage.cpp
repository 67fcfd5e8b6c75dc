// The usage is built from the script command table, so every word and key the parser takes is listed;
// only the one-line summaries and the value forms are written here.
#include "program/script/ProgramUsage.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

#include "program/script/ScriptRequest.h"

namespace quova {
namespace {

struct Summary {
  const char* word;
  const char* text;
};

// The order here has no effect, since the usage follows the order of the command table. A command
// without an entry is still listed with its keys, just without a summary line.
constexpr Summary kSummaries[] = {
    {"delete-file", "remove FILE when its latest scripted extraction succeeded"},
    {"get-file-extension", "print FILE's extension"},
    {"get-file-folder", "print the folder that holds FILE"},
    {"get-file-name", "print FILE's name without its extension"},
    {"runjob", "run the backup job file FILE"},
    {"rundff", "run the duplicate-finder task file FILE"},
    {"runs4d", "delete the items whose scheduled deletion date has come"},
    {"vaultsend", "send the files through secure sharing"},
    {"edit-job", "show the backup job file FILE in its window"},
    {"open-quietly", "open the archive FILE without a window; prints \"doc:N<TAB>PATH\""},
    {"recent-documents", "print the recent archives, one path a line"},
    {"create", "make a new archive at PATH (zip when no --Type); prints \"doc:N<TAB>PATH\""},
    {"choose-file", "let the user choose an archive to open"},
    {"email-files", "make a new archive to e-mail the files, after the e-mail options"},
    {"choose-recent-file", "let the user choose one of the recent archives"},
    {"create-user-selected-archive", "let the user name a new archive"},
    {"toggle-welcome", "turn the welcome page on or off"},
    {"open", "open the archive FILE in a window"},
    {"quit", "quit the running Quova"},
    {"add-file", "add the files (each --TheFile) to the archive"},
    {"add-user-files", "let the user choose files to add to the archive"},
    {"email", "e-mail the archive"},
    {"set-default-image-size", "let the user choose the photo size, then e-mail the archive"},
    {"close", "close an archive a script opened"},
    {"extract", "extract the whole archive (no --Destination: a folder beside it, named after it)"},
};

// An empty string means that the word has no summary, and text() then leaves the line out.
QString summaryOf(const QString& word) {
  for (const Summary& s : kSummaries)
    if (word == QLatin1String(s.word)) return QString::fromUtf8(s.text);
  return QString();
}

// Keys not named here fall through to the path form, so Location becomes "--Location PATH". A new
// key whose value is not a path needs a line of its own, or the usage will call it one.
QString keyForm(const QString& key) {
  if (key == "Password") return "--Password - | --Password-fd N";
  if (key == "Type") return "--Type zip|zipx|lha";
  if (key == "ImageSize") return "--ImageSize \"Full Size\"|Large|Medium|Small|Smaller";
  if (key == "TheFile") return "--TheFile PATH...";
  if (key == "Destination") return "--Destination FOLDER";
  if (key == "DefaultName") return "--DefaultName NAME";
  return "--" + key + " PATH";
}

// This decides only whether the usage puts a key in brackets; it refuses nothing. The commands
// make their own checks, as create does for Location and email-files for TheFile in
// ScriptServer::runCommand.
bool keyIsRequired(const QString& word, const QString& key) {
  if (key == "TheFile") return word == "add-file" || word == "email-files" || word == "vaultsend";
  return word == "create" && key == "Location";
}

// The parts keep one order: word, direct parameter, keys as the table lists them, then the
// document choice. On create, the key Location gives "--Location PATH" and the key Type gives
// "[--Type zip|zipx|lha]".
QString commandLine(const ScriptCommandSpec& c) {
  QStringList parts{c.word};
  if (c.direct == ScriptCommandSpec::Direct::Path) parts << "FILE";
  for (const QString& key : c.keys) {
    const QString form = keyForm(key);
    parts << (keyIsRequired(c.word, key) ? form : "[" + form + "]");
  }
  if (c.onDocument) parts << "(--document doc:N | --archive PATH)";
  return parts.join(' ');
}

// The bytes are written by their length in the local encoding and flushed here, so the text is out
// before the caller ends the program with a status.
void print(FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
  std::fflush(to);
}

// The status is returned so that a caller can report and leave in one statement. The text goes to
// standard error, which keeps standard output clear for a script that reads it.
int usageError(const QString& why) {
  print(stderr, "quova: " + why + "\nusage: quova [FILE...] | quova --url URL | quova --script COMMAND ... "
                "(quova --help lists them all)\n");
  return 2;
}

bool isHelp(const QByteArray& a) { return a == "--help" || a == "-h"; }

}  // namespace

QString ProgramUsage::text() {
  QString out;
  out += "usage: quova [FILE...]       open the files in the running Quova, or start it with them\n"
         "       quova --url URL       hand a quova:// link or a sign-in answer to the running Quova\n"
         "       quova --script COMMAND [FILE] [--Key VALUE]... [--document doc:N | --archive PATH] [--wait]\n"
         "       quova --help | quova --script --help\n"
         "  --    ends the options: every argument after it is a file\n"
         "\n"
         "Script commands go to the running Quova; when none runs, the command starts one without windows\n"
         "that quits when the command's work is done (commands that show a dialog need a running Quova).\n"
         "PATH and FILE are taken relative to the current folder. Commands:\n";
  // The table is the one the parser uses, so a command added there appears here without any change
  // to this loop.
  for (const ScriptCommandSpec& c : ScriptRequest::commands()) {
    out += "  " + commandLine(c) + "\n";
    const QString summary = summaryOf(c.word);
    if (!summary.isEmpty()) out += "      " + summary + "\n";
  }
  out += "\n"
         "  --document doc:N    the archive a script opened or created (the doc:N a command printed)\n"
         "  --archive PATH      the archive at PATH, opened without a window when it is not open\n"
         "  --wait              answer when the command's work has ended; its failure is the command's\n"
         "  --Password -        read the password from standard input (one line)\n"
         "  --Password-fd N     read the password from descriptor N (one line); a password is never\n"
         "                      taken from the command line itself\n"
         "\n"
         "Exit status: 0 done; 1 the command failed (\"error N: TEXT\" on standard error); 2 a usage\n"
         "error (nothing was run); 3 no running Quova could be reached or started.\n";
  return out;
}

// It works on the raw arguments because no application object exists yet. They are read from left
// to right and the first one that settles the matter decides: "a.zip --help" prints the usage,
// while "--bad --help" is a usage error.
std::optional<int> ProgramUsage::answerBeforeApplication(int argc, char** argv) {
  // Only the first argument can start a script command. Help is recognised directly after it; in
  // "--script create --help" the word is left to the script parser.
  if (argc >= 2 && QByteArray(argv[1]) == "--script") {
    if (argc >= 3 && isHelp(QByteArray(argv[2]))) {
      print(stdout, text());
      return 0;
    }
    return std::nullopt;  // the script command line has a parser of its own
  }
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    // What follows the marker is not looked at, so "quova -- --help" goes on to open a file with
    // that name.
    if (a == "--") break;
    if (isHelp(a)) {
      print(stdout, text());
      return 0;
    }
    if (a == "--url") {
      // When --url is the last argument, i + 1 equals argc and there is no value to take.
      if (i + 1 >= argc) return usageError("--url needs a value");
      // The value is stepped over unread, so a value that begins with a dash is not mistaken for
      // an option.
      ++i;
    } else if (a == "--script") {
      // The leading form has already returned above, so reaching this branch means that something
      // stood before --script.
      return usageError("--script comes first: quova --script COMMAND ...");
    } else if (a.startsWith('-') && a != "-") {
      // A lone "-" does not come here; it passes on like a file argument.
      return usageError("unknown option \"" + QString::fromLocal8Bit(a) + "\"");
    }
  }
  // No argument asked for an answer here, so the program starts as usual.
  return std::nullopt;
}

}  // namespace quova

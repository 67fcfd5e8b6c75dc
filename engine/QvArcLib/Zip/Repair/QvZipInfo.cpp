// The record report: value tables, line formats and the whole-archive walk. Texts are UTF-8; the
// formats keep the column layout of the report exactly, one Print per line.
#include "QvArcLib/Zip/Repair/QvZipInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvUTF.h"

namespace QvArcLib {

namespace {

// Names for the host byte of a "version made by" word, indexed by the number itself, so order and
// position matter. HostMadeByToString guards the index with a limit of 20, which must change
// together with the length of this table.
const char* const kHosts[] = {"MS-DOS, OS/2, NT FAT", "Amiga", "VMS", "Unix", "VM/CMS", "Atari ST",
                              "OS/2, NT HPFS", "Macintosh HFS", "Z-System", "CP/M", "TOPS-20", "NTFS",
                              "SMS/QDOS", "Acorn RISC OS", "Win32 VFAT", "MVS", "BeOS", "Tandem NSK",
                              "Tandem NSK", "Mac OS X"};

// One entry of the lookup tables below: a 16-bit number from the archive and the static text shown
// for it.
struct Row {
  uint16_t key;
  const char* text;
};

// Compression method numbers and their report texts. The numbers leave a gap between 19 and 92, so
// the table is searched by key and not indexed; CompMethodText makes a text with the number for a
// method not listed here.
const Row kMethods[] = {{0, "none (stored)"}, {1, "shrunk"}, {2, "reduced (factor 1)"}, {3, "reduced (factor 2)"},
                        {4, "reduced (factor 3)"}, {5, "reduced (factor 4)"}, {6, "imploded"}, {7, "tokenized"},
                        {8, "deflated"}, {9, "deflated (enhanced)"}, {10, "imploded (PK DCL)"},
                        {11, "reserved by PKWARE"}, {12, "bzip2 algorithm"}, {13, "reserved by PKWARE"},
                        {14, "lzma encoding"}, {15, "reserved by PKWARE"}, {16, "reserved by PKWARE"},
                        {17, "reserved by PKWARE"}, {18, "IBM TERSE (new)"}, {19, "IBM LZ77 z Architecture (PFS)"},
                        {92, "duplicate file reference"}, {93, "zstd compression"}, {94, "mp3 compression"},
                        {95, "xz compression"}, {96, "jpeg compression"}, {97, "wavpack compression"},
                        {98, "ppmd encoding"}, {99, "AES encryption"}};

// Header ids of extra fields. The rows are not fully sorted (the last key is lower than several
// before it), so ExtraDataText scans them in turn; a binary search would miss entries.
const Row kExtras[] = {
    {0x0001, "ZIP64 Tag"}, {0x0007, "PKWARE AV"}, {0x0009, "OS/2"}, {0x000A, "PKWARE Win32 Filetimes"},
    {0x000C, "PKWARE VMS"}, {0x000D, "PKWARE Unix"}, {0x000F, "PKWARE Patch Descriptor"},
    {0x0017, "PKZIP Strong Encryption Tag"}, {0x0065, "ASi MVS"}, {0x07C8, "old InfoZIP Macintosh"},
    {0x2605, "ZipIt Macintosh"}, {0x2705, "ZipIt Macintosh (short)"}, {0x334D, "new InfoZIP Macintosh"},
    {0x4154, "Tandem NSK"}, {0x4341, "Acorn SparkFS"}, {0x4453, "Security Descriptor"}, {0x4704, "VM/CMS"},
    {0x470F, "MVS"}, {0x4854, "Theos"}, {0x4C41, "OS/2 ACL"}, {0x4D49, "Info-ZIP VMS"},
    {0x4D63, "SmartZip Macintosh"}, {0x4F1F, "ASi Mac"}, {0x5356, "AOS/VS"}, {0x5455, "universal time"},
    {0x554E, "Xceed Library"}, {0x5855, "old InfoZIP Unix/OS2/NT"}, {0x6375, "Unicode File Comment"},
    {0x6542, "BeOS"}, {0x6854, "Theos"}, {0x7075, "Unicode Filename"}, {0x756E, "ASi Unix"},
    {0x7855, "Unix UID/GID"}, {0x9901, "AES Encryption Tag"}, {0x9903, "File Reference UUID"}, {0xE8BD, "ASi Mac"},
    {0xFB4A, "SMS/QDOS"}, {0x4B46, "Tarsen MD5"}};

std::string Unknown(unsigned value) { return "unknown (" + std::to_string(value) + ")"; }

// Bytes to UTF-8: valid UTF-8 stays, anything else is read as Latin-1.
std::string ToUtf8(const std::string& bytes, bool utf8) {
  (void)utf8;
  {
    // Accept the bytes as they stand when they decode as UTF-8.
    size_t i = 0;
    // The whole string is judged at once: a single bad sequence makes ok false, and then all bytes
    // from 0x80 up are taken as Latin-1, even those that would have formed good sequences.
    bool ok = true;
    while (i < bytes.size() && ok) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      // n is the number of continuation bytes that the lead byte announces: 0 for ASCII, 1 to 3
      // for longer sequences, and -1 for a byte that cannot start one, such as a lone 0x80.
      int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
      // i is below the size here, so the subtraction cannot wrap. A sequence cut off by the end of
      // the string fails in this test, which keeps the loop below from reading past the last byte.
      if (n < 0 || static_cast<size_t>(n) >= bytes.size() - i) {
        ok = false;
        break;
      }
      for (int k = 1; k <= n; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) ok = false;
      i += n + 1;
    }
    if (ok) return bytes;
  }
  std::string out;
  // Latin-1 codes equal the first 256 Unicode code points, so a high byte becomes exactly two
  // UTF-8 bytes. For example 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 63));
    }
  }
  return out;
}

// Works bytewise on UTF-8: a backslash is ASCII, and the bytes of a multibyte sequence are all
// 0x80 or above, so no character is split by the replacement.
std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Formats seconds since 1970 in the local time zone of the machine, so the same archive can show
// different times on machines with different zones.
std::string LocalDosText(long long seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return "invalid timestamp";
  char buf[64];
  // A DOS date holds seven bits of year counted from 1980, hence the range up to 2107. Years
  // outside it keep their exact seconds; a file time of 0, which falls around the start of 1970,
  // takes this branch.
  if (tm.tm_year + 1900 < 1980 || tm.tm_year + 1900 > 2107) {
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
  }
  // Inside the DOS range the seconds are rounded down to an even number, as DOS times count in
  // steps of two: 13:05:07 is shown as 13:05:06. This matches the resolution of TimeToString.
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u %02u:%02u:%02u", static_cast<unsigned>(tm.tm_year + 1900),
                static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday),
                static_cast<unsigned>(tm.tm_hour), static_cast<unsigned>(tm.tm_min),
                static_cast<unsigned>(tm.tm_sec & ~1));
  return buf;
}

}  // namespace

QvZipInfo::~QvZipInfo() {
  // A buffered line still pending is dropped with the object.
}

// The returned function holds the archive by reference, so the archive must outlive the sink and
// any QvZipInfo that keeps it. Lines arrive as UTF-8 and are widened before they go into the
// message.
QvZipInfo::Sink QvZipInfo::ArchiveSink(QvZipFile& archive) {
  return [&archive](const std::string& line) {
    std::wstring wide;
    UTFConvert::Utf8ToWide(line.data(), line.size(), wide, UTFConvert::lenientConversion);
    archive.SetStatusText(kQvStatusLog, QvLib::QvMsg(587, QvLib::kLibraryArchive, wide.c_str()));
  };
}

// Formats into a string of whatever length is needed. The first pass runs on a copy of args,
// because vsnprintf uses up the list it is given and a long text needs a second pass over the same
// arguments.
std::string QvZipInfo::Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // vsnprintf returns the length without the terminating zero, so 511 characters still fit in the
  // small buffer, while 512 take the second pass below.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // One byte more than the text leaves room for the zero that vsnprintf writes; the resize
  // afterwards removes it from the string.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Hands one finished line to the sink without its line end. Just one newline is removed, so a
// Print of "\n" alone arrives as an empty line, which separates the records. With no sink set the
// text is dropped.
void QvZipInfo::Send(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (sink_) sink_(text);
}

// Sends its text at once and leaves pending_ alone, so a Print made between BufferedPrint and
// FlushBufferedPrint would reach the sink ahead of the buffered text.
void QvZipInfo::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  Send(std::move(text));
}

// Collects pieces of a line in pending_. Nothing reaches the sink until FlushBufferedPrint, which
// lets PrintHexDump build a row byte by byte and still deliver it as one line.
void QvZipInfo::BufferedPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  pending_ += Format(format, args);
  va_end(args);
}

// The swap empties pending_ before the sink runs, so the next line starts clean whatever the sink
// does.
void QvZipInfo::FlushBufferedPrint() {
  std::string text;
  text.swap(pending_);
  Send(std::move(text));
}

// Writes rows of hex bytes followed by the same bytes as characters. A length of 0 prints nothing.
// The indent must not exceed 49, as perLine has to be at least 1 for the loop to advance.
void QvZipInfo::PrintHexDump(const void* data, size_t length, int indent) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Each byte takes three columns of the 52 available, indent included. The callers here use an
  // indent of 4, which gives (52 - 4) / 3 = 16 bytes in a row.
  const size_t perLine = static_cast<size_t>((52 - indent) / 3);
  for (size_t at = 0; at < length; at += perLine) {
    BufferedPrint("%*s", indent, "");
    // The loop runs the full width even past the data and pads with three blanks per absent byte,
    // so the character column of a short last row lines up. With 20 bytes and indent 4, the second
    // row has 4 bytes and 12 blank cells.
    for (size_t i = 0; i < perLine; ++i) {
      if (at + i < length)
        BufferedPrint("%02x ", p[at + i]);
      else
        BufferedPrint("   ");
    }
    for (size_t i = 0; i < perLine; ++i) {
      if (at + i < length) {
        unsigned char c = p[at + i];
        // The test against 0x80 comes first, so bytes above ASCII become dots in any locale and
        // cannot put broken UTF-8 into the line.
        BufferedPrint("%c", c < 0x80 && std::isprint(c) ? static_cast<char>(c) : '.');
      } else {
        BufferedPrint(" ");
      }
    }
    // The newline is taken off again in Send; the two blanks before it stay at the end of the
    // delivered row.
    BufferedPrint("  \n");
    FlushBufferedPrint();
  }
}

// Writes the bits from high to low with a dot between nibbles and a blank between bytes, after one
// leading blank. 0x0808 with 16 bits gives " 0000.1000 0000.1000". Widths other than 8, 16 and 32
// give just the blank.
std::string QvZipInfo::BitsToString(uint32_t value, int bits) {
  if (bits != 8 && bits != 16 && bits != 32) return " ";
  std::string s = " ";
  for (int b = bits - 1; b >= 0; --b) {
    s += (value >> b) & 1 ? '1' : '0';
    if (b > 0 && b % 8 == 0)
      s += ' ';
    else if (b > 0 && b % 4 == 0)
      s += '.';
  }
  return s;
}

// Shows the flag word raw and then decoded. The strong encryption line needs bit 0 as well as bit
// 6, so bit 6 on an unencrypted member shows up only in the raw bits.
void QvZipInfo::PrintGPFlags(uint16_t flags) {
  Print("    general purpose bit flag (0x%.4x) (bit 15..0): %s\n", flags, BitsToString(flags, 16).c_str());
  Print("      file security status  (bit 0):                %sencrypted\n", flags & 1 ? "" : "not ");
  Print("      extended local header (bit 3):                %s\n", flags & 8 ? "yes" : "no");
  if ((flags & 1) && (flags & 0x40)) Print("      strong encryption     (bit 6):                yes\n");
  if (flags & 0x800) Print("      UTF-8 names          (bit 11):                yes\n");
}

// Returns whether the method is listed, but sets text in both cases, so a caller interested only
// in the text can ignore the result, as CompressionMethodString does.
bool QvZipInfo::CompMethodText(uint16_t method, std::string& text) {
  for (const Row& r : kMethods)
    if (r.key == method) return text = r.text, true;
  text = Unknown(method);
  return false;
}

// As with CompMethodText, text is set on both paths; here an unlisted id gives plain "unknown",
// since the callers print the id themselves.
bool QvZipInfo::ExtraDataText(uint16_t id, std::string& text) {
  for (const Row& r : kExtras)
    if (r.key == id) return text = r.text, true;
  text = "unknown";
  return false;
}

std::string QvZipInfo::CompressionMethodString(uint16_t method) {
  std::string t;
  CompMethodText(method, t);
  return t;
}

// Takes the whole version word and uses its high byte: 0x0314 has host 3, which is "Unix". A host
// of 20 or more has no table entry and is shown by number.
std::string QvZipInfo::HostMadeByToString(uint16_t word) {
  unsigned host = word >> 8;
  return host < 20 ? kHosts[host] : Unknown(host);
}

// Prints the method and the details that flag bits 1 and 2 carry for it; their meaning depends on
// the method, so the flags must come from the same header. A nested call, for the AES extra field,
// indents the label by two and drops the two-blank pad, which keeps the values in the same column.
void QvZipInfo::PrintCompressionMethod(uint16_t method, uint16_t flags, bool nested) {
  const char* in = nested ? "  " : "";
  const char* pad = nested ? "" : "  ";
  Print("%s    compression method (%02u):                      %s%s\n", in, method, pad,
        CompressionMethodString(method).c_str());
  static const char* const kSub[] = {"normal", "maximum", "fast", "superfast"};
  if (method == 8 || method == 9) {
    // Bits 1 and 2 together form the index, so it stays within 0 to 3. Flags of 0x0006 give 3,
    // "superfast"; 0x0002 gives 1, "maximum".
    Print("%s      compression sub-type (deflation):           %s%s\n", in, pad, kSub[(flags >> 1) & 3]);
  } else if (method == 14) {
    Print("%s      end-of-stream (EOS) marker:                 %s%s\n", in, pad, flags & 2 ? "yes" : "no");
  } else if (method == 6) {
    // For imploded data the two bits are independent: bit 1 selects an 8K dictionary instead of
    // 4K, bit 2 three trees instead of two.
    Print("%s      size of sliding dictionary (implosion):     %s%cK\n", in, pad, flags & 2 ? '8' : '4');
    Print("%s      number of Shannon-Fano trees (implosion):   %s%c\n", in, pad, flags & 4 ? '3' : '2');
  }
}

// The low byte is the version times ten, the high byte the host. 0x0314 prints host 3 and, from
// 0x14 = 20, version 2.0.
void QvZipInfo::PrintVersionMadeBy(uint16_t word) {
  unsigned v = word & 0xFF;
  Print("    version made by operating system (%02u):          %s\n", word >> 8, HostMadeByToString(word).c_str());
  Print("    version made by zip software (%02u):              %i.%i\n", v, v / 10, v % 10);
}

void QvZipInfo::PrintVersionNeeded(uint16_t word) {
  unsigned v = word & 0xFF;
  Print("    operat. system version needed to extract (%02u):  %s\n", word >> 8, HostMadeByToString(word).c_str());
  Print("    unzip software version needed to extract (%02u):  %i.%i\n", v, v / 10, v % 10);
}

// Parts are numbered from 0 in the records but shown from 1, so part 0 appears as "part 1".
void QvZipInfo::PrintFilePointer(const QvZipFileLocation& location) {
  Print("Current Location part %u offset %lld\n", location.part + 1, static_cast<long long>(location.offset));
}

// Unpacks the DOS bit fields: 7 bits of year from 1980, 4 of month, 5 of day; 5 of hour, 6 of
// minute, 5 of half seconds. Date 0x0021 and time 0x6C20 give 1980-01-01 13:33:00. Fields are not
// checked, so a date of 0 prints month 00 and day 00.
std::string QvZipInfo::TimeToString(uint16_t date, uint16_t time) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u %02u:%02u:%02u", (date >> 9) + 1980u, (date >> 5) & 15u,
                date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return buf;
}

void QvZipInfo::PrintCrcAndSizes(uint32_t crc, uint64_t compressed, uint64_t uncompressed) {
  Print("    32-bit CRC value:                               0x%.8lx\n", static_cast<unsigned long>(crc));
  Print("    compressed size:                                %llu bytes\n", static_cast<unsigned long long>(compressed));
  Print("    uncompressed size:                              %llu bytes\n",
        static_cast<unsigned long long>(uncompressed));
}

// The bytes are dumped as they are, with no character set applied, so a comment in any encoding
// can be shown.
void QvZipInfo::PrintFileComment(const void* bytes, size_t length) {
  Print("    comment has %u data bytes:\n", static_cast<unsigned>(length));
  PrintHexDump(bytes, length, 4);
}

// Decodes the attribute word by the host that made the entry. The high 16 bits hold the system's
// own mode for the Amiga, VMS and Unix-like cases; the low byte holds the DOS attributes and is
// reported after the switch for each host.
void QvZipInfo::PrintExternalAttributes(unsigned host, uint32_t attributes) {
  switch (host) {
    case 0: case 4: case 5: case 6: case 11: case 13: case 14: case 15:
      Print("      non-MSDOS external file attributes:           0x%.6lx\n",
            static_cast<unsigned long>(attributes >> 8));
      break;
    case 1: {
      unsigned v = attributes >> 16;
      std::string s;
      unsigned t = (v >> 10) & 3;
      s += t == 2 ? 'd' : t == 1 ? '-' : '?';
      // The letters run from bit 7 down to bit 0, so "h" stands for bit 7 and "d" for bit 0.
      const char* letters = "hsparwed";
      for (int b = 7; b >= 0; --b) s += (v >> b) & 1 ? letters[7 - b] : '-';
      Print("      Amiga file attributes (%06o octal):         %s\n", v, s.c_str());
      break;
    }
    case 2: {
      unsigned v = attributes >> 16;
      auto group = [v](int r, int w, int e, int d) {
        std::string g;
        if ((v >> r) & 1) g += 'R';
        if ((v >> w) & 1) g += 'W';
        if ((v >> e) & 1) g += 'E';
        if ((v >> d) & 1) g += 'D';
        return g;
      };
      // System and owner share one set of bits and so print the same text, and the delete right
      // follows the write bit. Mode 0750 octal gives "(RWED,RWED,RE,)".
      std::string g1 = group(8, 7, 6, 7);
      std::string s = "(" + g1 + "," + g1 + "," + group(5, 4, 3, 4) + "," + group(2, 1, 0, 1) + ")";
      Print("      VMS file attributes (%06o octal):           %s\n", v, s.c_str());
      break;
    }
    // Hosts without a case of their own, Unix among them, are read as Unix modes. 0x81ED0000 has
    // the mode 0100755 octal: type 8 gives "-", and the rest gives "rwxr-xr-x".
    default: {
      unsigned m = attributes >> 16;
      std::string s;
      switch (m >> 12) {
        case 1: s += 'p'; break;
        case 2: s += 'c'; break;
        case 4: s += 'd'; break;
        case 6: s += 'b'; break;
        case 8: s += '-'; break;
        case 10: s += 'l'; break;
        case 12: s += 's'; break;
        default: s += '?'; break;
      }
      auto bit = [m](int b) { return ((m >> b) & 1) != 0; };
      // Merges an execute bit with the special bit that shares its column. With set-user-id, mode
      // 4755 octal shows "s" in the owner column, while 4644 shows "S" because the execute bit is
      // missing.
      auto exec = [&](int xb, int sb, char both, char sonly) {
        return bit(xb) && bit(sb) ? both : bit(xb) ? 'x' : bit(sb) ? sonly : '-';
      };
      s += bit(8) ? 'r' : '-';
      s += bit(7) ? 'w' : '-';
      s += exec(6, 11, 's', 'S');
      s += bit(5) ? 'r' : '-';
      s += bit(4) ? 'w' : '-';
      s += exec(3, 10, 's', 'l');
      s += bit(2) ? 'r' : '-';
      s += bit(1) ? 'w' : '-';
      s += exec(0, 9, 't', 'T');
      Print("      Unix file attributes (%06o octal):          %s\n", m, s.c_str());
      break;
    }
  }
  unsigned dos = attributes & 0xFF;
  // Exactly 1 and exactly 0 have wordings of their own; any other value lists its set bits, so
  // read-only with archive, 0x21, prints "rdo arc".
  if (dos == 1) {
    Print("      MS-DOS file attributes (0x%02x):                read-only\n", 1u);
  } else if (dos == 0) {
    Print("      MS-DOS file attributes (0x%02x):                none\n", 0u);
  } else {
    Print("      MS-DOS file attributes (0x%02x):                %s%s%s%s%s%s\n", dos, dos & 1 ? "rdo " : "",
          dos & 2 ? "hid " : "", dos & 4 ? "sys " : "", dos & 8 ? "lab " : "", dos & 16 ? "dir " : "",
          dos & 32 ? "arc" : "");
  }
}

std::string QvZipInfo::DecodeStoredName(const std::string& stored, bool utf8Flag) {
  return Slashes(ToUtf8(stored, utf8Flag));
}

// Chooses the name to show: the Unicode name from the extra area if it belongs to the stored name,
// else the stored name decoded. It takes the raw stored bytes, since the checksum is computed over
// them before any conversion.
std::string QvZipInfo::DisplayName(const std::string& stored, const std::string& extra, bool utf8Flag) {
  QvZipBytes r(extra.data(), extra.size(), 0);
  while (r.Has(4)) {
    uint16_t id = r.U16(), len = r.U16();
    // A field that claims more than is left ends the search, and the stored name is used.
    if (!r.Has(len)) break;
    const uint8_t* d = r.Take(len);
    // The field holds a version byte, the CRC-32 of the stored name and then the UTF-8 name. If a
    // tool renamed the entry without updating the field, the CRC no longer matches and the
    // outdated Unicode name is passed over. The length test requires at least one byte of name.
    if (id == 0x7075 && len > 5 && d[0] == 1 &&
        QvZipLoad32(d + 1) == QvLib::QvCrc32Update(0, stored.data(), stored.size()))
      return Slashes(ToUtf8(std::string(reinterpret_cast<const char*>(d + 5), len - 5u), true));
  }
  return DecodeStoredName(stored, utf8Flag);
}

// name is the text already chosen by DisplayName. The second line appears only when the header's
// own name decodes to something else, as happens when a Unicode extra field supplied the name.
void QvZipInfo::PrintFilename(const std::string& name, const std::string& stored, bool utf8Flag) {
  Print("    filename: %s\n", name.c_str());
  std::string original = DecodeStoredName(stored, utf8Flag);
  if (original != name) Print("    original: %s\n", original.c_str());
}

// Prints one extra field: its header line, then decoded values for the known ids or a hex dump. d
// must point to at least len bytes, which PrintExtraData checks beforehand. Most known layouts
// test their minimum length and fall back to the dump when the data is shorter.
std::string QvZipInfo::PrintExtraField(uint16_t id, const uint8_t* d, uint16_t len, uint16_t flags) {
  std::string name;
  ExtraDataText(id, name);
  Print("    extra field 0x%04x (%s), 4 header and %u data bytes:\n", id, name.c_str(), len);
  QvZipBytes r(d, len, 0);
  switch (id) {
    case 0x0001: {
      // The field does not say which values it carries, because that depends on the saturated
      // header fields. They are therefore numbered and not named: 28 bytes print three values and
      // a part number, 12 bytes one value and a part number.
      if (len >= 8) {
        Print("    ZIP64 Tag Value(s):\n");
        Print("      Value #1:                                     %llu\n", static_cast<unsigned long long>(r.U64()));
        if (r.Has(8))
          Print("      Value #2:                                     %llu\n", static_cast<unsigned long long>(r.U64()));
        if (r.Has(8))
          Print("      Value #3:                                     %llu\n", static_cast<unsigned long long>(r.U64()));
        if (r.Has(4)) Print("      Part No:                                      %u\n", r.U32());
      }
      return {};
    }
    case 0x000A: {
      // Reserved word, then tag 1 with size 24: modification, access and creation times.
      if (len >= 32 && QvZipLoad16(d + 4) == 1 && QvZipLoad16(d + 6) >= 24) {
        auto show = [](uint64_t ft) -> std::string {
          if (ft == 0) return "invalid timestamp";
          // The value counts 100-nanosecond steps from 1601. Dividing by 10000000 gives seconds,
          // and 11644473600 is the number of seconds from 1601 to 1970.
          long long unix = static_cast<long long>(ft / 10000000ull) - 11644473600ll;
          return LocalDosText(unix);
        };
        // The times are stored as modification, access, creation but printed with creation first,
        // so the offsets here must not be reordered to match the output.
        uint64_t mtime = QvZipLoad64(d + 8), atime = QvZipLoad64(d + 16), ctime = QvZipLoad64(d + 24);
        Print("    The Extended Timestamps are:\n");
        Print("      Creation Date:                                %s\n", show(ctime).c_str());
        Print("      Last Modified Date:                           %s\n", show(mtime).c_str());
        Print("      Last Accessed Date:                           %s\n", show(atime).c_str());
        if (len > 32) PrintHexDump(d + 32, len - 32u, 4);
      } else {
        PrintHexDump(d, len, 4);
      }
      return {};
    }
    case 0x0017: {
      if (len >= 8) {
        // The format word is read only to move the cursor on; without this call each following
        // value would come from two bytes too early.
        r.U16();  // format
        uint16_t alg = r.U16(), bits = r.U16(), f = r.U16();
        const char* algText = alg == 0x660E   ? "AES-128"
                              : alg == 0x660F ? "AES-192"
                              : alg == 0x6610 ? "AES-256"
                                              : "unsupported encryption algorithm";
        Print("      Encryption Key Bits:                          %02u\n", bits);
        Print("      Encryption Algorithm (%02u):                 %s\n", alg, algText);
        Print("      Encryption Flag (0x%.4x) (bit 15..0):        %s\n", f, BitsToString(f, 16).c_str());
        Print("        password encrypted    (bit 0) :             %s\n", f & 1 ? "yes" : "no");
        Print("        certificate encrypted (bit 1) :             %s\n", f & 2 ? "yes" : "no");
        Print("        ERD 3DES status       (bit 14):             %s\n", f & 0x4000 ? "on" : "off");
        // Whatever follows the four fixed words has a variable layout and is shown as raw bytes.
        if (r.Left()) {
          Print("      Encryption Variable Data:\n");
          PrintHexDump(r.Cursor(), r.Left(), 4);
        }
      } else {
        PrintHexDump(d, len, 4);
      }
      return {};
    }
    case 0x9901: {
      if (len >= 7) {
        // The reads follow the layout of the seven bytes: 2 of version, 2 of vendor letters, 1 of
        // strength, 2 of method. Their order is the decoding, so each must stay a statement of its
        // own.
        uint16_t version = r.U16();
        const uint8_t* vendor = r.Take(2);
        uint8_t strength = r.U8();
        uint16_t method = r.U16();
        unsigned keyBits = strength == 1 ? 128 : strength == 2 ? 192 : strength == 3 ? 256 : 0;
        Print("      Encryption Tag Version:                       %c%c-%u \n",
              std::isprint(vendor[0]) ? vendor[0] : '.', std::isprint(vendor[1]) ? vendor[1] : '.', version);
        Print("      Encryption Key Bits:                          %02u\n", keyBits);
        // An AES member has method 99 in its header; the method that really compressed the data
        // stands in this field. The header's flags are passed on because the sub-type bits are
        // kept there.
        PrintCompressionMethod(method, flags, true);
      } else {
        PrintHexDump(d, len, 4);
      }
      return {};
    }
    case 0x7075:
    case 0x6375: {
      if (len >= 5) {
        // Skips the version byte; the CRC of the header's name or comment follows, and the
        // remaining bytes are the text.
        r.U8();
        uint32_t crc = r.U32();
        std::string text = ToUtf8(std::string(reinterpret_cast<const char*>(r.Cursor()), r.Left()), true);
        // The text is shown even if its CRC does not fit the stored name, unlike in DisplayName:
        // the report presents the field's contents, and the CRC is printed beside it for
        // comparison. Only names get their backslashes turned.
        if (id == 0x7075)
          Print("      filename: %s\n", Slashes(text).c_str());
        else
          Print("      comment:  %s\n", text.c_str());
        Print("      32-bit CRC value: 0x%.8lx\n", static_cast<unsigned long>(crc));
      } else {
        PrintHexDump(d, len, 4);
      }
      return {};
    }
    case 0x9903: {
      if (len >= 20) {
        const uint8_t* u = r.Take(16);
        uint32_t crc = r.U32();
        char text[40];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                      u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13],
                      u[14], u[15]);
        Print("      UUID:             %s\n", text);
        Print("      32-bit CRC value: 0x%.8lx\n", static_cast<unsigned long>(crc));
      } else {
        PrintHexDump(d, len, 4);
      }
      return {};
    }
    default:
      PrintHexDump(d, len, 4);
      return {};
  }
}

// Walks the fields of an extra area, each an id, a length and that many bytes. The flags are those
// of the header that owns the area and are needed for the method inside an AES field.
void QvZipInfo::PrintExtraData(const std::string& extra, uint16_t flags) {
  QvZipBytes r(extra.data(), extra.size(), 0);
  while (r.Has(4)) {
    // The two declarators are evaluated from left to right, so the id is read before the length.
    uint16_t id = r.U16(), len = r.U16();
    if (!r.Has(len)) {
      // A field longer than the area: its header and whatever bytes are there.
      std::string name;
      ExtraDataText(id, name);
      Print("    extra field 0x%04x (%s), 4 header and %u data bytes:\n", id, name.c_str(), len);
      PrintHexDump(r.Cursor(), r.Left(), 4);
      return;
    }
    PrintExtraField(id, r.Take(len), len, flags);
  }
  // One to three bytes can remain, too few for another field header. They are dumped so that the
  // report accounts for the whole area.
  if (r.Left()) PrintHexDump(r.Cursor(), r.Left(), 4);
}

// Prints the values as the record stores them. Saturated ones are not replaced: an archive with
// more entries than 16 bits can count shows 65535 here, and the real count appears in the report
// of the Zip64 record.
void QvZipInfo::EndOfCDirDetails(const std::string& archiveName, unsigned long long fileSize, long long fileTime,
                                 const QvEndOfCDir& e) {
  Print("Archive: %s   %llu bytes   %s\n", archiveName.c_str(), fileSize, LocalDosText(fileTime).c_str());
  PrintFilePointer(e.location);
  Print("End central directory record PK0506 (4+18)\n");
  Print("%s\n", std::string(42, '=').c_str());
  unsigned long long at = static_cast<unsigned long long>(e.location.offset);
  Print("    location of end-of-central-dir record:          %llu (0x%.8llx) bytes\n", at, at);
  Print("    part number of this part (%04u):                %u\n", e.storedThisDisk, e.storedThisDisk + 1u);
  Print("    part number of start of central dir (%04u):     %u\n", e.storedStartDisk, e.storedStartDisk + 1u);
  Print("    number of entries in central dir in this part:  %u\n", e.storedEntriesThisDisk);
  Print("    total number of entries in central dir:         %u\n", e.storedTotalEntries);
  Print("    size of central dir:                            %u (0x%.8x) bytes\n", e.storedSize, e.storedSize);
  Print("    relative offset of central dir:                 %u (0x%.8x) bytes\n", e.storedOffset, e.storedOffset);
  Print("    zipfile comment length:                         %u\n", e.commentLength);
  // The stored length and the bytes at hand can differ, since QvZipReportArchive cuts the comment
  // at the end of the data. The dump therefore goes by the size of the string.
  if (e.commentLength != 0 && !e.rawComment.empty()) PrintFileComment(e.rawComment.data(), e.rawComment.size());
  Print("\n");
}

// A locator that was not found prints nothing, so callers can pass the object without testing it
// first, as QvZipReportEndRecords does.
void QvZipInfo::NewEndOfCDirLocatorDetails(const QvNewEndOfCDirLocator& l) {
  if (!l.found) return;
  PrintFilePointer(l.location);
  Print("New End of Central directory locator PK0607 (4+16)\n");
  Print("%s\n", std::string(50, '=').c_str());
  Print("    part number of new-end-of-central-dir (%04u):   %u\n", l.zip64EndPart, l.zip64EndPart + 1u);
  Print("    relative offset of new-end-of-central-dir:      %llu (0x%.8llx) bytes\n",
        static_cast<unsigned long long>(l.zip64EndOffset), static_cast<unsigned long long>(l.zip64EndOffset));
  Print("    total number of parts in archive:               %u\n", l.totalParts);
  Print("\n");
}

// Prints nothing unless the record was found. The record size stored in the file excludes the
// signature and the size field itself, which the heading shows as 4+8 ahead of it.
void QvZipInfo::NewEndOfCDirDetails(const QvNewEndOfCDir& e) {
  if (!e.found) return;
  PrintFilePointer(e.location);
  Print("New End of Central directory PK0606 (4+8+%llu)\n", static_cast<unsigned long long>(e.recordSize));
  Print("%s\n", std::string(44, '=').c_str());
  Print("    number of bytes in rest of record:              %u bytes\n", static_cast<unsigned>(e.recordSize));
  PrintVersionMadeBy(e.versionMadeBy);
  PrintVersionNeeded(e.versionNeeded);
  Print("    part number containing this record (%04u):      %u\n", e.thisDisk, e.thisDisk + 1u);
  Print("    part with start of central directory (%04u):    %u\n", e.startDisk, e.startDisk + 1u);
  Print("    number of entries in central dir in this part:  %llu\n", static_cast<unsigned long long>(e.entriesThisDisk));
  Print("    total number of entries in central dir:         %llu\n", static_cast<unsigned long long>(e.totalEntries));
  Print("    size of central dir:                            %llu (0x%.8llx) bytes\n",
        static_cast<unsigned long long>(e.size), static_cast<unsigned long long>(e.size));
  Print("    relative offset of central dir:                 %llu (0x%.8llx) bytes\n",
        static_cast<unsigned long long>(e.cdOffset), static_cast<unsigned long long>(e.cdOffset));
  Print("\n");
}

// Reports one central record; index counts from 0 and is shown from 1. Sizes and offset are the
// 32-bit values of the header, so a Zip64 member shows 4294967295 there and its real values under
// the ZIP64 extra field.
void QvZipInfo::CentralHdrDetails(long long index, const QvCentralHdr& h, const std::string& referredBy,
                                  const std::string& refersTo) {
  PrintFilePointer(h.location);
  Print("Central directory entry PK0102 (4+42): #%lli\n", index + 1);
  Print("%s\n", std::string(38, '=').c_str());
  Print("    part number in which file begins (%04u):        %u\n", h.diskNumberStart, h.diskNumberStart + 1u);
  Print("    relative offset of local header:                %u (0x%.8x) bytes\n", h.localHeaderOffset,
        h.localHeaderOffset);
  PrintVersionMadeBy(h.versionMadeBy);
  PrintVersionNeeded(h.versionNeeded);
  PrintGPFlags(h.flags);
  PrintCompressionMethod(h.method, h.flags, false);
  if (!referredBy.empty())
    Print("        referred to by: %s\n", Slashes(referredBy).c_str());
  else if (!refersTo.empty())
    Print("        refers to: %s\n", Slashes(refersTo).c_str());
  Print("    file last modified on (0x%.8lx 0x%.8lx):  %s\n", static_cast<unsigned long>(h.dosDate),
        static_cast<unsigned long>(h.dosTime), TimeToString(h.dosDate, h.dosTime).c_str());
  PrintCrcAndSizes(h.crc32, h.compressedSize, h.uncompressedSize);
  Print("    length of filename:                             %u characters\n", h.nameLength);
  Print("    length of extra field:                          %u bytes\n", h.extraLength);
  Print("    length of file comment:                         %u characters\n", h.commentLength);
  Print("    internal file attributes:                       0x%.4x\n", h.internalAttributes);
  Print("      apparent file type:                           %s\n", h.internalAttributes & 1 ? "text" : "binary");
  Print("    external file attributes:                       0x%.8lx\n", static_cast<unsigned long>(h.externalAttributes));
  PrintExternalAttributes(h.versionMadeBy >> 8, h.externalAttributes);
  // Flag bit 11 marks names written as UTF-8. The extra area goes into DisplayName too, because it
  // may hold a Unicode name that replaces the stored one.
  bool utf8 = (h.flags & 0x800) != 0;
  if (!h.name.empty()) PrintFilename(DisplayName(h.name, h.extra, utf8), h.name, utf8);
  PrintExtraData(h.extra, h.flags);
  if (h.commentLength != 0) PrintFileComment(h.comment.data(), h.comment.size());
  Print("\n");
}

// Reports a local header in the same layout as the central one, without the fields that only the
// central record has. The SHA1 line appears only if a caller supplies the text.
void QvZipInfo::LocalHdrDetails(long long index, const QvLocalHdr& h, const std::string& sha1Hex) {
  PrintFilePointer(h.location);
  Print("Local directory entry PK0304 (4+26): #%lli\n", index + 1);
  Print("%s\n", std::string(36, '-').c_str());
  PrintVersionNeeded(h.versionNeeded);
  PrintGPFlags(h.flags);
  PrintCompressionMethod(h.method, h.flags, false);
  Print("    file last modified on (0x%.8lx 0x%.8lx):  %s\n", static_cast<unsigned long>(h.dosDate),
        static_cast<unsigned long>(h.dosTime), TimeToString(h.dosDate, h.dosTime).c_str());
  PrintCrcAndSizes(h.crc32, h.compressedSize, h.uncompressedSize);
  // With bit 3 set the writer did not know the CRC and sizes when it wrote the header, so the
  // values just printed may be zero; the data descriptor behind the data holds them.
  if (h.flags & 8) Print("  note: \"real\" crc and sizes are in the extended local header\n");
  Print("    length of filename:                             %u characters\n", h.nameLength);
  Print("    length of extra field:                          %u bytes\n", h.extraLength);
  bool utf8 = (h.flags & 0x800) != 0;
  if (!h.name.empty()) PrintFilename(DisplayName(h.name, h.extra, utf8), h.name, utf8);
  PrintExtraData(h.extra, h.flags);
  if (!sha1Hex.empty()) Print("    SHA1 Value:                                     0x%s\n", sha1Hex.c_str());
  Print("\n");
}

// Reports a data descriptor with 4-byte sizes, which is 16 bytes long with its signature.
void QvZipInfo::ExtLocalHdrDetails(long long index, const QvExtLocalHdr& d) {
  PrintFilePointer(d.location);
  Print("Extended local dir entry PK0708 (4+12): #%lli\n", index + 1);
  Print("%s\n", std::string(39, '-').c_str());
  PrintCrcAndSizes(d.crc32, d.compressedSize, d.uncompressedSize);
  Print("\n");
}

// Reports a data descriptor with 8-byte sizes, 24 bytes with its signature. Both forms share one
// signature, so the caller has to know from the sizes which one it has.
void QvZipInfo::Zip64ExtLocalHdrDetails(long long index, const QvZip64ExtLocalHdr& d) {
  PrintFilePointer(d.location);
  Print("Zip64 extended local dir entry PK0708 (4+20): #%lli\n", index + 1);
  Print("%s\n", std::string(45, '-').c_str());
  PrintCrcAndSizes(d.crc32, d.compressedSize, d.uncompressedSize);
  Print("\n");
}

namespace {

// Reads exactly n bytes at offset, or answers false.
bool ReadExact(QvZipScanSource& s, long long offset, void* buffer, size_t n) {
  // The remaining length is computed by subtraction after offset is known to lie within the file,
  // so a huge offset or n cannot overflow the comparison.
  if (offset < 0 || offset > s.Size() || static_cast<unsigned long long>(s.Size() - offset) < n) return false;
  return s.ReadAt(offset, buffer, n) == n;
}

// A length of 0 succeeds without a read, whatever the offset. On failure out keeps its n zero
// bytes, so callers must look at the result before using it.
bool ReadString(QvZipScanSource& s, long long offset, size_t n, std::string& out) {
  out.assign(n, '\0');
  return n == 0 || ReadExact(s, offset, out.data(), n);
}

// The Zip64 values of a central record's extra area, in their fixed order.
void ApplyZip64(const QvCentralHdr& h, uint64_t& compressed, uint64_t& uncompressed, uint64_t& offset) {
  QvZipBytes r(h.extra.data(), h.extra.size(), 0);
  while (r.Has(4)) {
    uint16_t id = r.U16(), len = r.U16();
    if (!r.Has(len)) return;
    QvZipBytes f(r.Take(len), len, 0);
    if (id != 0x0001) continue;
    // Only values whose 32-bit field is saturated are present in the extra field, so each test
    // decides whether eight bytes are consumed. If only the offset is 0xFFFFFFFF, the first eight
    // bytes are the offset; reading a size there would take the wrong value.
    if (h.uncompressedSize == 0xFFFFFFFFu && f.Has(8)) uncompressed = f.U64();
    if (h.compressedSize == 0xFFFFFFFFu && f.Has(8)) compressed = f.U64();
    if (h.localHeaderOffset == 0xFFFFFFFFu && f.Has(8)) offset = f.U64();
    return;
  }
}

}  // namespace

// Finds a member's local header through its central record, reports it and, if flag bit 3 is set,
// the descriptor behind its data. shift is the number of bytes in front of the archive. False can
// also come after the local header has been printed, when the descriptor cannot be read.
bool QvZipReportLocalRecords(QvZipScanSource& source, QvZipInfo& info, long long i, const QvCentralHdr& h,
                             long long shift) {
  const long long size = source.Size();
  uint64_t compressed = h.compressedSize, uncompressed = h.uncompressedSize, offset = h.localHeaderOffset;
  ApplyZip64(h, compressed, uncompressed, offset);
  (void)uncompressed;
  // Tested while still unsigned: a Zip64 offset above the signed range would turn negative in the
  // cast below.
  if (offset > static_cast<uint64_t>(size)) return false;
  long long lpos = static_cast<long long>(offset) + shift;
  uint8_t lfixed[4 + kZipLocalFixedSize];
  if (!ReadExact(source, lpos, lfixed, sizeof lfixed) || QvZipLoad32(lfixed) != kZipSigLocal) return false;
  QvLocalHdr l;
  // The fixed part gives the name and extra lengths, so it must be decoded before the two reads
  // that use them. The name starts 30 bytes after the signature's first byte, and the extra area
  // follows the name.
  l.ProcessFixedLocalHeaderFromBuffer(lfixed + 4, kZipLocalFixedSize);
  l.location.offset = lpos;
  l.location.part = h.diskNumberStart;
  if (!ReadString(source, lpos + 30, l.nameLength, l.name) ||
      !ReadString(source, lpos + 30 + l.nameLength, l.extraLength, l.extra))
    return false;
  info.LocalHdrDetails(i, l);
  if (!(l.flags & 8)) return true;
  // Bounds the size before it enters the signed sum for the descriptor's position, so a damaged
  // size cannot overflow it.
  if (compressed > static_cast<uint64_t>(size)) return false;
  // The name and extra lengths come from the local header, as its extra area may differ in length
  // from the central one; the compressed size comes from the central record, because the local one
  // may be zero. With lpos 0, a name of 5, no extra and 100 data bytes, the descriptor is at 135.
  long long dpos = lpos + 30 + l.nameLength + l.extraLength + static_cast<long long>(compressed);
  uint8_t d[24];
  // The compressed size alone selects the descriptor form. The check of the raw header field
  // covers a member that was written as Zip64 though its real size would fit in 32 bits.
  bool zip64Form = compressed >= 0xFFFFFFFFull || h.compressedSize == 0xFFFFFFFFu;
  size_t need = zip64Form ? 24 : 16;
  if (!ReadExact(source, dpos, d, need)) return false;
  // The descriptor's signature is optional. With it the CRC starts at byte 4, without it at byte
  // 0; b points to the CRC in both cases, and the buffer is long enough for the sizes after it.
  const uint8_t* b = QvZipLoad32(d) == kZipSigDescriptor ? d + 4 : d;
  if (zip64Form) {
    QvZip64ExtLocalHdr x;
    x.crc32 = QvZipLoad32(b);
    x.compressedSize = QvZipLoad64(b + 4);
    x.uncompressedSize = QvZipLoad64(b + 12);
    x.location.offset = dpos;
    x.location.part = l.location.part;
    info.Zip64ExtLocalHdrDetails(i, x);
  } else {
    QvExtLocalHdr x;
    x.crc32 = QvZipLoad32(b);
    x.compressedSize = QvZipLoad32(b + 4);
    x.uncompressedSize = QvZipLoad32(b + 8);
    x.location.offset = dpos;
    x.location.part = l.location.part;
    info.ExtLocalHdrDetails(i, x);
  }
  return true;
}

// Reports an archive straight from its bytes, without loading it: end record, Zip64 records, then
// each central record with its local records. False means that no end record was found or read;
// once that is printed the result is true, even if the directory walk stops early.
bool QvZipReportArchive(QvZipScanSource& source, const std::string& archiveName, long long fileTime,
                        const QvZipInfo::Sink& sink) {
  QvZipInfo info(sink);
  const long long size = source.Size();
  // The end record sits near the end of the file, behind it at most its comment, so only a tail of
  // limited size is read; a smaller file is read whole.
  long long windowStart = std::max<long long>(0, size - kZipEndSearchWindow);
  std::vector<uint8_t> window(static_cast<size_t>(size - windowStart));
  // 22 bytes are the end record without a comment, the least an archive can have. The size test
  // also keeps an empty window from being read or searched.
  if (window.size() < 22 || source.ReadAt(windowStart, window.data(), window.size()) != window.size()) return false;
  long at = ZipFindEndRecordSignature(window.data(), window.size());
  if (at < 0 || static_cast<size_t>(at) + 22 > window.size()) return false;

  QvEndOfCDir end(nullptr);
  {
    QvZipBytes r(window.data() + at + 4, window.size() - static_cast<size_t>(at) - 4, 0);
    end.storedThisDisk = r.U16();
    end.storedStartDisk = r.U16();
    end.storedEntriesThisDisk = r.U16();
    end.storedTotalEntries = r.U16();
    end.storedSize = r.U32();
    end.storedOffset = r.U32();
    end.commentLength = r.U16();
    // A comment length larger than the bytes left is cut, so a truncated file is still reported
    // with the part of the comment it has.
    size_t n = std::min<size_t>(end.commentLength, r.Left());
    end.rawComment.assign(reinterpret_cast<const char*>(r.Take(n)), n);
  }
  const long long endAt = windowStart + at;
  end.location.offset = endAt;
  end.location.part = end.storedThisDisk;
  end.found = true;
  info.EndOfCDirDetails(archiveName, static_cast<unsigned long long>(size), fileTime, end);

  uint64_t totalEntries = end.storedTotalEntries, cdOffset = end.storedOffset, cdSize = end.storedSize;
  QvNewEndOfCDirLocator locator(nullptr);
  QvNewEndOfCDir zip64(nullptr);
  uint8_t loc[kZipLocatorSize];
  // The Zip64 locator has a fixed size and stands directly before the end record, so it is looked
  // for in that one place. The first test avoids a negative offset when the end record lies near
  // the start of the file.
  if (endAt >= kZipLocatorSize && ReadExact(source, endAt - kZipLocatorSize, loc, sizeof loc) &&
      QvZipLoad32(loc) == kZipSigZip64Locator) {
    QvZipBytes r(loc + 4, 16, 0);
    locator.zip64EndPart = r.U32();
    locator.zip64EndOffset = r.U64();
    locator.totalParts = r.U32();
    locator.location.offset = endAt - kZipLocatorSize;
    locator.location.part = end.storedThisDisk;
    locator.found = true;
    info.NewEndOfCDirLocatorDetails(locator);
    uint8_t rec[kZipZip64EndFixed];
    // The offset is checked as unsigned before the cast. If the record is not there, the locator
    // has still been reported and the walk goes on with the values of the plain end record.
    if (locator.zip64EndOffset <= static_cast<uint64_t>(size) &&
        ReadExact(source, static_cast<long long>(locator.zip64EndOffset), rec, sizeof rec) &&
        QvZipLoad32(rec) == kZipSigZip64End) {
      QvZipBytes z(rec + 4, sizeof rec - 4, 0);
      zip64.recordSize = z.U64();
      zip64.versionMadeBy = z.U16();
      zip64.versionNeeded = z.U16();
      zip64.thisDisk = z.U32();
      zip64.startDisk = z.U32();
      zip64.entriesThisDisk = z.U64();
      zip64.totalEntries = z.U64();
      zip64.size = z.U64();
      zip64.cdOffset = z.U64();
      zip64.location.offset = static_cast<int64_t>(locator.zip64EndOffset);
      zip64.location.part = locator.zip64EndPart;
      zip64.found = true;
      info.NewEndOfCDirDetails(zip64);
      // Each Zip64 value is used only where the plain field is saturated. With 10 entries stored
      // and an offset of 0xFFFFFFFF, the count stays 10 and only the offset is replaced.
      if (end.storedTotalEntries == 0xFFFF) totalEntries = zip64.totalEntries;
      if (end.storedOffset == 0xFFFFFFFFu) cdOffset = zip64.cdOffset;
      if (end.storedSize == 0xFFFFFFFFu) cdSize = zip64.size;
    }
  }

  // Data before the archive moves every offset by the same amount.
  long long shift = 0;
  // The central directory ends where the first end record begins, which is the Zip64 one if there
  // is one.
  long long cdEnd = zip64.found ? static_cast<long long>(locator.zip64EndOffset) : endAt;
  // These limits keep the casts and the subtraction below in range; if damaged values break them,
  // shift stays 0.
  if (cdSize <= static_cast<uint64_t>(cdEnd) && cdOffset <= static_cast<uint64_t>(size)) {
    long long expected = cdEnd - static_cast<long long>(cdSize);
    // The directory's real start is its end minus its size. With a directory of 300 bytes ending
    // at 6300 and a stored offset of 5000, it starts at 6000, so shift is 1000 bytes. A start
    // before the stored offset is not taken as a shift.
    if (expected > static_cast<long long>(cdOffset)) shift = expected - static_cast<long long>(cdOffset);
  }

  long long pos = static_cast<long long>(cdOffset) + shift;
  // The count comes from the file and may be wrong, so the loop also stops at the first record
  // that cannot be read or lacks the central signature. A huge count therefore costs no more than
  // the records that exist.
  for (uint64_t i = 0; i < totalEntries; ++i) {
    uint8_t fixed[4 + kZipCentralFixedSize];
    if (!ReadExact(source, pos, fixed, sizeof fixed) || QvZipLoad32(fixed) != kZipSigCentral) break;
    QvCentralHdr h;
    h.ProcessFixedCentralHeaderFromBuffer(fixed + 4, kZipCentralFixedSize);
    h.location.offset = pos;
    h.location.part = h.diskNumberStart;
    // The fixed part with its signature is 46 bytes; name, extra area and comment follow in this
    // order, with the lengths just decoded.
    long long p = pos + 46;
    if (!ReadString(source, p, h.nameLength, h.name) || !ReadString(source, p + h.nameLength, h.extraLength, h.extra) ||
        !ReadString(source, p + h.nameLength + h.extraLength, h.commentLength, h.comment))
      break;
    info.CentralHdrDetails(static_cast<long long>(i), h);
    // Records follow each other without gaps, so the next position is worked out from the central
    // lengths alone and does not depend on the local records.
    pos = p + h.nameLength + h.extraLength + h.commentLength;

    // The result is ignored on purpose of the walk: a member whose local header or descriptor is
    // unreadable does not keep the following central records from being reported.
    QvZipReportLocalRecords(source, info, static_cast<long long>(i), h, shift);
  }
  return true;
}

}  // namespace QvArcLib

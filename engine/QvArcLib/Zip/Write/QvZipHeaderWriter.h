// Writing a member's Zip headers through the span output: the name and comment prepared for writing,
// the version words, the Zip64 decisions, the classic and Zip64 local header (and its rewrite in place
// when it turned out to lie beyond the classic limits), the data descriptor, the central header, the
// SHA-1 of a duplicate-file reference and a bare signature.
//
// A size, offset or part number that reaches its classic limit (the Zip64 settings; 0xFFFFFFFF and
// 0xFFFF by default) takes the Zip64 form: a classic field holding exactly 0xFFFFFFFF or 0xFFFF means
// "see the Zip64 field" to every reader, so the limit itself is already too large for it.
//
// QvZipWriteState is what the writer remembers about a member between its first local header and the
// rewrite after the data: whether the local header carries a Zip64 field, so that both have one length.
// Every failed write, flush or seek throws QvFatalError 13.
#pragma once

#include <cstdint>

#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

class QvSpanOutput;

enum UVI_Action : int { kUviKeepAbove63 = 0, kUviRecompute = 1 };
enum ZipLocalZip64 : int { kLocalZip64Undecided = 0, kLocalZip64Used = 1, kLocalZip64NotUsed = 2 };

struct QvZipWriteState {
  int localZip64 = kLocalZip64Undecided;
};

constexpr int kZipLocalHeaderSize = 30;
constexpr int kZipCentralHeaderSize = 46;

// Name and made-by from the decoded name ("\" becomes "/"); the UTF-8 flag exactly when a byte of the
// name is 0x80 or above.
void ZipComputeMadeBy(QvZipEntry& e);
// Unicode path field (0x7075) in line with the decoded name and the UTF-8 flag.
void ZipAdjustFilename(QvZipEntry& e, bool addUnicodeField);
// Narrow comment and Unicode comment field (0x6375) in line with the decoded comment.
void ZipAdjustFileComment(QvZipEntry& e, bool addUnicodeField);
void ZipUpdateVersionInfo(QvZipEntry& e, const QvZip64Settings& s, UVI_Action action);

bool ZipSizesNeedZip64(const QvZipEntry& e, const QvZip64Settings& s);
bool ZipUseZip64Format(const QvZipEntry& e, const QvZipWriteState& st, const QvZip64Settings& s);
bool ZipNeedLocalZip64Tag(const QvZipEntry& e, const QvZipWriteState& st, const QvZip64Settings& s);
bool ZipNeedToAddZip64Extensions(const QvZipEntry& e, const QvZip64Settings& s, const QvSpanOutput& out);
bool ZipCanDropZip64Extensions(const QvZipEntry& e, const QvZip64Settings& s, const QvSpanOutput& out);
void ZipAddZip64Extensions(QvZipEntry& e);
void ZipDropZip64Extensions(QvZipEntry& e, const QvZip64Settings& s);
void ZipUpdateZip64LocalHeaderInfo(QvZipEntry& e, QvZipWriteState& st, const QvZip64Settings& s);
// Answers the new central extra length.
uint16_t ZipUpdateZip64CentralHeaderInfo(QvZipEntry& e, const QvZip64Settings& s);

// touch: when set (and the member has a DOS time), replaces the member's time in the header.
void ZipPutLocal(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                 const QvZip64Settings& s, uint32_t signature);
void ZipPutLocalZip64(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                      const QvZip64Settings& s, uint32_t signature);
void ZipRewriteIfNeeded(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                        const QvZip64Settings& s, uint32_t signature);
// After the data: seeks back to the member's local header in the current part, writes it again with
// the final CRC and sizes (same length) and returns to the end.
void ZipRewriteLocalAfterData(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out,
                              const QvLib::QvTimeStamp* touch, const QvZip64Settings& s, uint32_t signature);
void ZipPutExtended(const QvZipEntry& e, QvSpanOutput& out, uint32_t signature);
// Brings the central Zip64 field up to date itself, then writes the header.
void ZipPutCentral(QvZipEntry& e, QvSpanOutput& out, const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
                   uint32_t signature);
void ZipPutSHA1(const QvZipEntry& e, QvSpanOutput& out);
void ZipPutSig(QvSpanOutput& out, uint32_t signature);

// The size of the member's local header as last written: 30 + name + local extra.
int64_t ZipLocalHeaderSize(const QvZipEntry& e);

}  // namespace QvArcLib

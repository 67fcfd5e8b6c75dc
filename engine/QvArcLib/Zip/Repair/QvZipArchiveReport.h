// The record report of a loaded Zip archive, for a test that reports its records: the end records once,
// then each tested member's central record, local header and data descriptor. The records of the
// central directory come from the loaded archive; the local records are read again from the archive
// file with a reader of their own, so the report never moves the archive's shared input. Lines go to
// the sink given, else to the archive's status line 1 as message 587. One-file archives: the local
// records of a split set's other parts are not reported.
#pragma once

#include "QvArcLib/Zip/Repair/QvZipInfo.h"

namespace QvArcLib {

class QvZipFile;

void QvZipReportEndRecords(QvZipFile& archive, const QvZipInfo::Sink& sink = {});
// index counts from 0; false when the member is not loaded or its local header cannot be read.
bool QvZipReportMember(QvZipFile& archive, long long index, const QvZipInfo::Sink& sink = {});

}  // namespace QvArcLib

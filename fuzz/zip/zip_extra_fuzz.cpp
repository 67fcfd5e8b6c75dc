// Extra-field areas: parse, apply every field to a member built from the first 42 bytes, check the
// local fields, write the list back and copy it.
#include <vector>

#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QvArcLib::QvZipEntry e;
  if (size >= 42) {
    e.ProcessCentralHeaderFromBuffer(data, 42);
    data += 42, size -= 42;
  }
  e.central.extraLength = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
  e.central.nameLength = 1;
  e.ProcessFileidFromBuffer("n", 1, QvArcLib::kZipHdrCentral, nullptr);
  e.ProcessExtraDataFromBuffer(reinterpret_cast<const char*>(data), e.central.extraLength, QvArcLib::kZipHdrCentral);
  e.ApplyCentralExtraFields();
  if (e.centralExtra) {
    std::vector<uint8_t> out(e.centralExtra->SizeOfExtraBuffer() + 16u);
    e.centralExtra->WriteToBuffer(out.data(), out.size());
    QvArcLib::QvExtraList copy(*e.centralExtra);
    e.localExtra = std::make_unique<QvArcLib::QvExtraList>(copy);
    for (size_t i = 0; i < e.localExtra->Count(); ++i) {
      QvLib::QvMsg m;
      QvLib::QvErrorInfo err;
      e.localExtra->At(i)->LocalHeaderProcessing(e, m, err);
    }
  }
  return 0;
}

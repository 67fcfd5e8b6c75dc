// Zip extra fields: the tagged fields (16-bit id, 16-bit size, data) of a header's extra area, parsed
// into one object per field. The known ids get their own class; any other id, and a known id in a form
// this code does not handle, is kept byte for byte as a generic field. A field whose size rules are
// broken is dropped; a field that claims more bytes than the area holds ends the parse. After a central
// header is read every field applies itself to the member (CentralHeaderProcessing); when a local header
// is checked every local field checks itself against the member (LocalHeaderProcessing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvString.h"
#include "QvLib/QvUUID.h"
#include "QvLib/QvWinTime.h"

namespace QvArcLib {

class QvZipEntry;

enum : uint16_t {
  kZipExtraZip64 = 0x0001,
  kZipExtraNtfs = 0x000A,
  kZipExtraStrongEncryption = 0x0017,
  kZipExtraExtendedTime = 0x5455,
  kZipExtraUnicodeComment = 0x6375,
  kZipExtraUnicodePath = 0x7075,
  kZipExtraAes = 0x9901,
  kZipExtraFileReference = 0x9903,
};

// Thrown by a field's parser: drop the field, or keep it as a generic one.
struct QvBadExtraData {
  int size;
};
struct QvGenericExtraData {};

class QvExtraType {
 public:
  QvExtraType(uint16_t id, uint16_t size) : headerId(id), dataSize(size) {}
  virtual ~QvExtraType() = default;
  virtual void CentralHeaderProcessing(QvZipEntry& entry) = 0;
  virtual bool LocalHeaderProcessing(QvZipEntry& entry, QvLib::QvMsg& message, QvLib::QvErrorInfo& error) = 0;
  // Writes id, size and data; answers the position after the field, or null when it does not fit.
  virtual uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const = 0;

  uint16_t headerId;
  uint16_t dataSize;
};

class QvExtraZip64 : public QvExtraType {
 public:
  QvExtraZip64() : QvExtraType(kZipExtraZip64, 0) {}
  QvExtraZip64(const uint8_t* data, uint16_t size);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry& entry, QvLib::QvMsg&, QvLib::QvErrorInfo&) override;
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;

  int GetNumberOfValues() const { return count_; }
  uint64_t GetValue(int i) const;
  void SetValue(int i, uint64_t v);
  void SetNumberOfValues(int n);
  bool HasPartNumber() const { return hasPart_; }
  uint32_t GetPartNumber() const { return part_; }
  void SetPartNumber(uint32_t p);
  void UnsetPartNumber() { hasPart_ = false, part_ = 0; }

 private:
  int count_ = -1;
  uint64_t values_[3] = {};
  uint32_t part_ = 0;
  bool hasPart_ = false;
};

class QvExtraWin32Attr : public QvExtraType {
 public:
  QvExtraWin32Attr(const uint8_t* data, uint16_t size);
  QvExtraWin32Attr(uint64_t creation, uint64_t access, uint64_t modification);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry&, QvLib::QvMsg&, QvLib::QvErrorInfo&) override { return true; }
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;

  uint64_t creation = 0, access = 0, modification = 0;
  std::string further;
};

class QvExtraPKCrypt : public QvExtraType {
 public:
  QvExtraPKCrypt(const uint8_t* data, uint16_t size);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry&, QvLib::QvMsg&, QvLib::QvErrorInfo&) override { return true; }
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;

  uint16_t format = 0, algorithm = 0, bitLength = 0, flags = 0;
  std::string certificate;
};

// 0x6375 and 0x7075: version 1, CRC-32 of the header's own bytes, UTF-8 text.
class QvExtraUnicodeText : public QvExtraType {
 public:
  QvExtraUnicodeText(uint16_t id, const uint8_t* data, uint16_t size);
  bool LocalHeaderProcessing(QvZipEntry&, QvLib::QvMsg&, QvLib::QvErrorInfo&) override { return true; }
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;

  uint32_t check = 0;
  std::string utf8;
};

class QvExtraUnicodeComment : public QvExtraUnicodeText {
 public:
  QvExtraUnicodeComment(const uint8_t* data, uint16_t size) : QvExtraUnicodeText(kZipExtraUnicodeComment, data, size) {}
  void CentralHeaderProcessing(QvZipEntry& entry) override;
};

class QvExtraUnicodeFilename : public QvExtraUnicodeText {
 public:
  QvExtraUnicodeFilename(const uint8_t* data, uint16_t size) : QvExtraUnicodeText(kZipExtraUnicodePath, data, size) {}
  void CentralHeaderProcessing(QvZipEntry& entry) override;
};

class QvExtraCrypt : public QvExtraType {
 public:
  using QvExtraType::QvExtraType;
  virtual uint16_t GetCompressionMethod() const = 0;
  virtual void SetCompressionMethod(uint16_t m) = 0;
  virtual uint16_t GetKeySize() const = 0;
  virtual void SetKeySize(uint16_t bits) = 0;
};

class QvExtraAesCrypt : public QvExtraCrypt {
 public:
  QvExtraAesCrypt(const uint8_t* data, uint16_t size);
  QvExtraAesCrypt(uint16_t vendorVersion, uint16_t keyBits, uint16_t method);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry& entry, QvLib::QvMsg& message, QvLib::QvErrorInfo& error) override;
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;
  uint16_t GetCompressionMethod() const override { return method; }
  void SetCompressionMethod(uint16_t m) override { method = m; }
  uint16_t GetKeySize() const override { return keyBits; }
  void SetKeySize(uint16_t bits) override { keyBits = bits; }

  uint16_t vendorVersion = 0, vendorId = 0, keyBits = 0, method = 0;
};

class QvExtraFileReference : public QvExtraType {
 public:
  QvExtraFileReference(const uint8_t* data, uint16_t size);
  QvExtraFileReference(const QvLib::QvUUID& uuid, uint32_t check);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry&, QvLib::QvMsg&, QvLib::QvErrorInfo&) override { return true; }
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;

  QvLib::QvUUID uuid;
  uint32_t check = 0;
};

// Any other id, kept byte for byte. Applied to a member are only an unparsed 0x9901 field (the
// unsupported-encryption record) and the 0x5455 extended time stamp (the member's extended times).
class QvExtraGeneric : public QvExtraType {
 public:
  QvExtraGeneric(uint16_t id, const uint8_t* data, uint16_t size);
  void CentralHeaderProcessing(QvZipEntry& entry) override;
  bool LocalHeaderProcessing(QvZipEntry&, QvLib::QvMsg&, QvLib::QvErrorInfo&) override { return true; }
  uint8_t* WriteToBuffer(uint8_t* out, size_t capacity) const override;
  const std::string& GetData() const { return data_; }

 private:
  std::string data_;
};

// The check value of a duplicate-file reference: CRC-32 of method, DOS date-time, CRC-32 (each 32-bit
// little-endian) and the 16 UUID bytes.
uint32_t ZipComputeUuidCrc(const QvLib::QvUUID& uuid, uint32_t method, uint32_t dosDateTime, uint32_t crc32);
// The 16 stored bytes of a UUID (fields little-endian) and back.
void ZipUuidToBytes(const QvLib::QvUUID& uuid, uint8_t out[16]);
QvLib::QvUUID ZipUuidFromBytes(const uint8_t in[16]);

class QvExtraList {
 public:
  QvExtraList() = default;
  QvExtraList(const uint8_t* bytes, size_t length) { SetFromBuffer(bytes, length); }
  QvExtraList(const QvExtraList& other);
  QvExtraList& operator=(const QvExtraList& other);

  void SetFromBuffer(const uint8_t* bytes, size_t length);
  bool WriteToBuffer(uint8_t* out, size_t capacity) const;
  uint16_t SizeOfExtraBuffer() const;
  void Add(std::unique_ptr<QvExtraType> field) { fields_.push_back(std::move(field)); }
  void Remove(const QvExtraType* field);
  QvExtraType* Find(uint16_t id) const;
  void Delete(uint16_t id);
  void PurgeUnwantedExtraData(uint16_t& newSize);
  void MakeEmpty() { fields_.clear(); }
  size_t Count() const { return fields_.size(); }
  QvExtraType* At(size_t i) const { return fields_[i].get(); }

 private:
  std::vector<std::unique_ptr<QvExtraType>> fields_;
};

}  // namespace QvArcLib

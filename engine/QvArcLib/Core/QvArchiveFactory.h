// QvArchiveFactory: turns an archive type, or a file name, into an archive object of the right format.
// It keeps the extension table (36 fixed rows; extensions compare as file names do), the extensions that
// are always examined by content (TAZ, TZ, Z), each type's default extension, and optional per-type
// application attributes. Formats are created through the registry of QvArcFormatRegistry.h. Nothing
// here throws: failures answer null, 0 or false.
#pragma once

#include <map>

#include "QvArcLib/Core/QvArchiveClassifier.h"
#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidString.h"
#include "QvLib/QvLocale.h"

namespace QvArcLib {

class QvArchive;
class QvAppAttributes;

class QvArchiveFactory {
 public:
  QvArchiveFactory();

  // New archive object (owned by the caller) or null for a type without a class.
  QvArchive* CreateInstance(QvArcType type, const QvLib::FidString& archiveName) const;
  QvArchive* CreateInstance(const QvLib::FidString& name) const;  // type found with content examined
  QvArcType DetermineArchiveType(const QvLib::FidString& name, bool examineContent) const;
  // Types with an archive class: 1, 2, 4, 6, 8, 9, 11, 12, 13, 14.
  bool IsSupportedFormat(QvArcType type) const;
  bool IsSupportedFormat(const QvLib::FidString& name) const;
  QvLib::QvString NameOfFormat(QvArcType type, const QvLib::QvLocale& locale) const;
  QvLib::QvString NameOfFormat(const QvLib::FidString& name, const QvLib::QvLocale& locale) const;
  QvLib::FidString GetDefaultExtension(QvArcType type) const;
  int GetNumberOfExtensions(QvArcType type) const;
  QvLib::FidString GetExtension(QvArcType type, int index) const;
  int GetNumberOfExtensions() const;
  QvLib::FidString GetExtension(int index) const;  // by type, then table order
  bool AddFileExtension(const QvLib::FidString& extension, QvArcType type, bool alwaysProbe);
  bool RemoveFileExtension(const QvLib::FidString& extension);
  QvAppAttributes* SetAppAttributes(QvAppAttributes* attributes, QvArcType type);  // answers the previous
  QvAppAttributes* AppAttributes(QvArcType type) const;
  QvAppAttributes* AppAttributes(const QvLib::FidString& name, bool examineContent) const;
  // 0 cannot tell, 1 creatable, 2 creatable but the host's record says otherwise. Creates no file.
  int IsExtensionCreatable(const QvLib::FidString& extension, const QvLib::FidString& folder) const;

  const QvArchiveClassifier& Classifier() const { return classifier_; }

 private:
  std::map<QvLib::FidString, QvArcType> extensions_;
  std::map<QvLib::FidString, QvArcType> always_probe_;
  std::multimap<QvArcType, QvLib::FidString> type_extensions_;
  std::map<QvArcType, QvLib::FidString> default_extensions_;
  std::map<QvArcType, QvAppAttributes*> app_attributes_;
  QvArchiveClassifier classifier_;
};

}  // namespace QvArcLib

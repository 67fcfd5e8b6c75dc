// What the wizard's pages leave for a share run, and how the run ended.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace quova {

struct VaultsendChoices {
  QStringList files;  // the listed entries, absolute paths
  QString nameField;
  bool nameChanged = false;
  // Delivery: attached, or a link through a cloud account.
  bool link = false;
  QString cloudName;
  QString accountIdentifier;
  bool encrypt = false;
  QString password;
  bool suggestedPassword = false;
  // Options.
  bool addWatermark = false;
  QString watermarkText;
  bool dateStamp = false, timeStamp = false;
  int placement = 0, direction = 0;
  double transparency = 0.0;
  bool reducePhoto = false;
  int resizeOption = 3;
  bool convertPdf = false;
  bool combinePdf = false;
  QString combineName;
  bool deleteCombinedOriginals = false;
  bool saveCopy = false;
  QString saveCopyPath;
  bool scheduleDeletion = false;
  QDateTime expireDate;
};

struct VaultsendOutcome {
  bool succeeded = false;
  QString archivePath;      // the file shared
  qint64 compressed = 0;    // the archive's size
  qint64 uncompressed = 0;  // what went into it
  QString failure;          // why it failed, for the failure page ("" when the page says no more)
  QString copyNotSavedIn;   // the folder a local copy could not be saved in
  QStringList stepFailures;  // a line for each picture or PDF step that failed (the run went on)
};

}  // namespace quova

Q_DECLARE_METATYPE(quova::VaultsendOutcome)

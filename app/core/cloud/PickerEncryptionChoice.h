// What the cloud picker's add panel reads from the window it adds to and sets there: whether added
// files are encrypted, the password kept for them and the named filter they go through. The archive
// window's view controller is one; the window passes it to the picker it shows.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quova {

class PickerEncryptionChoice {
 public:
  virtual ~PickerEncryptionChoice() = default;
  virtual bool needEncrypt() const = 0;
  virtual void setNeedEncrypt(bool encrypt) = 0;
  // Empty: none kept (the add asks for one).
  virtual QString encryptPassword() const = 0;
  virtual void setEncryptPassword(const QString& password) = 0;
  // An index into the user default "Filter".
  virtual qint64 selectFilterIndex() const = 0;
  virtual void selectFilterForActionPaneAtIndex(qint64 index) = 0;
};

}  // namespace quova

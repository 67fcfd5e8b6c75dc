// QvZipHost: what the Zip readers and writers need of the archive that owns them: its name, a way to
// post a message at a level (the archive's ProcessMessage, which may end the operation by throwing), the
// part location prompt and message box of split input, the new location of a split part that cannot be
// made, the status line, and the note that names were changed while loading.
// QvZipFile is the real host; QvZipNullHost drops messages and refuses prompts (tests and fuzzers).
#pragma once

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/FidList.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

class QvZipHost {
 public:
  virtual ~QvZipHost() = default;
  virtual QvLib::FidString ZipArchiveName() const = 0;
  virtual void PostZipMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) = 0;
  // false: the user cancelled.
  virtual bool ZipLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part,
                                 QvLib::FidList& names, int& choice) = 0;
  virtual int ZipMsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind) = 0;
  virtual void ZipNamesChanged() {}
  // A split part could not be made in folder with room for bytesNeeded: true with another folder in
  // newFolder goes on there, false cancels. again: the folder given last time failed too.
  virtual bool ZipNewPartLocation(int /*part*/, const QvLib::FidString& /*folder*/, int /*bytesNeeded*/, bool /*again*/,
                                  QvLib::FidString& /*newFolder*/) {
    return false;
  }
  virtual void ZipStatusLine(const QvLib::QvMsg& /*message*/) {}
};

class QvZipNullHost : public QvZipHost {
 public:
  explicit QvZipNullHost(const QvLib::FidString& name = QvLib::FidString(L"")) : name_(name) {}
  QvLib::FidString ZipArchiveName() const override { return name_; }
  void PostZipMessage(QvLib::QvErrorLevel, const QvLib::QvMsg& message) override { last = message.id; ++posted; }
  bool ZipLocationPrompt(const QvLib::FidString&, QvLib::FidString&, int, QvLib::FidList&, int&) override {
    return false;
  }
  int ZipMsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvMsgBoxOption) override { return kQvIdNo; }
  void ZipNamesChanged() override { namesChanged = true; }

  int last = -1;
  int posted = 0;
  bool namesChanged = false;

 private:
  QvLib::FidString name_;
};

}  // namespace QvArcLib

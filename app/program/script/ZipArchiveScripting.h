// The script commands that act on one open archive: add the named files, add files the user chooses,
// e-mail the archive, choose a default photo size and e-mail, close an archive a script opened, and
// extract. Each handler only configures an operation of the archive, gives it a row of the script
// progress window as its delegate and queues it on the archive's own queue; the work runs there. Also
// here: the scripted add that the files chooser feeds, the extraction marks (a Boolean user default
// keyed by the archive's path: the outcome of its latest scripted extraction) and the throttle queue.
//
// The scripted add filters through the filter "ScriptSelectFilter" names (absent: 0, -1: none) on
// copies in a "qvFO.XXXXXX" folder. A source that cannot be copied, or whose name an earlier source
// already took in that folder, is left out, and a warning alert names every source left out; the add
// goes on with the others; when none is left, the command fails as the engine's add of no files does.
#pragma once

#include <QStringList>
#include <memory>

#include "program/script/ScriptRequest.h"
#include "program/script/ScriptResult.h"

namespace quova {

class QXZipArchive;
class ScriptHost;

class ZipArchiveScripting {
 public:
  ZipArchiveScripting(QXZipArchive* archive, ScriptHost* host) : archive_(archive), host_(host) {}

  ScriptResult handleAddFileScriptCommand(const ScriptRequest& r);
  ScriptResult handleAddUserFilesScriptCommand(const ScriptRequest& r);
  ScriptResult handleEmailScriptCommand(const ScriptRequest& r);
  ScriptResult handleSetDefaultImageSizeCommand(const ScriptRequest& r);
  // True when the archive was closed (it was not displayed).
  bool handleCloseScriptCommandExt();
  ScriptResult handleExtractScriptCommand(const ScriptRequest& r);

  // The scripted add; the operation queued (null when no file was left to add: the command's
  // failure, nothingToAdd).
  std::shared_ptr<QXZipOperation> addFilesToArchive(const QStringList& files, const QString& basePath,
                                                    const QString& password, int addWay);
  bool archiveWasntBurned() const;
  ScriptResult nothingToAdd() const;

  // The error of a change to an archive that cannot be changed: -54, with the reason.
  static constexpr int kNotWritable = -54;
  static QString readOnlyTypeText(const QString& type);

  // "Full Size" 0, "Large" 3, "Medium" 4, "Small" 5, "Smaller" 6; -1 for any other text.
  static int imageSizeCode(const QString& text);

 private:
  QXZipArchive* archive_;
  ScriptHost* host_;
};

}  // namespace quova

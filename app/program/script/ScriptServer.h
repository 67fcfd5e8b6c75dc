// The instance's end of `quova --script`: it takes script requests from the instance channel (or, in a
// headless instance, the one request of its own command line), runs them on the main thread one at a
// time in arrival order (a command showing a dialog holds the later ones), and answers each with its
// output or error. Documents are named "doc:N" for the instance's life. With --wait the answer waits
// until the operations the command queued have ended, and a failed one makes the command fail. An
// archive a command opens is loaded before the command runs: a load that fails is the command's
// failure, with the engine's message, and the command does not run.
//
// A headless instance (no instance ran; offscreen) answers every prompt with its cancel answer, refuses
// the commands that exist to show a dialog, stays while a document is busy or a client is connected,
// then stops listening and quits at once through the quit rules with the command's status. Since it
// stays for the command's work anyway, it answers as with --wait.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

#include "program/script/ScriptHost.h"
#include "program/script/ScriptRequest.h"
#include "program/script/ScriptResult.h"

namespace quova {

class Document;
class HeadlessPanels;
class HeadlessPrompter;
class InstanceChannel;
class QXAppDelegate;
class QXDocumentController;
class QXZipArchive;
class QXZipOperation;

class ScriptServer : public QObject {
  Q_OBJECT

 public:
  ScriptServer(QXDocumentController* controller, QXAppDelegate* delegate, ScriptHost* host, QObject* parent = nullptr);
  ~ScriptServer() override;

  // Serves the channel's script requests.
  void attach(InstanceChannel* channel);
  // Queues a request; done gets its answer on the main thread.
  void submit(const ScriptRequest& request, std::function<void(const ScriptResult&)> done);
  // Becomes the headless instance for the request: prints its answer, quits when done (exitStatus).
  void runHeadless(const ScriptRequest& request, InstanceChannel* channel);
  bool isHeadless() const { return headless_; }
  int exitStatus() const { return exitStatus_; }

  QString documentId(Document* document);
  Document* documentWithId(const QString& id) const;
  ScriptHost* host() const { return host_; }
  QXDocumentController* controller() const { return controller_; }

 private:
  struct Pending {
    ScriptRequest request;
    std::function<void(const ScriptResult&)> done;
  };
  void pump();
  // Runs the request once the documents it needs are idle.
  void runWhenIdle(const Pending& p);
  void answerAndGoOn(const Pending& p, ScriptResult result);
  void finish(const Pending& p, ScriptResult result);
  // Runs one command with its guard: a ScriptFailure becomes the error text.
  ScriptResult execute(const ScriptRequest& r);
  ScriptResult runCommand(const ScriptRequest& r);
  ScriptResult runDocumentCommand(const ScriptRequest& r, QXZipArchive* archive);
  // The archive a document command names: doc:N, or the open document of --archive's path, opened
  // without display when none is. Null with an error.
  QXZipArchive* targetArchive(const ScriptRequest& r, ScriptResult* error, bool openIfNeeded);
  // Opens the archive without a window and queues its load (*load, when asked for; null when the
  // archive was open already), with the password when one is given (an encrypted file list needs it).
  Document* openQuietly(const QString& path, ScriptResult* error, std::shared_ptr<QXZipOperation>* load = nullptr,
                        const std::optional<QString>& password = std::nullopt);
  Document* openChosen(const QString& path, const QString& password, ScriptResult* error);
  QString documentLine(Document* d);
  void checkHeadlessQuit();

  QXDocumentController* controller_;
  QXAppDelegate* delegate_;
  ScriptHost* host_;
  std::deque<Pending> pending_;
  bool running_ = false;
  int awaiting_ = 0;  // answers that wait for the runs and operations of their command
  QHash<int, QPointer<Document>> ids_;
  int nextId_ = 1;
  bool headless_ = false;
  bool headlessAnswered_ = false;
  int exitStatus_ = 0;
  QPointer<InstanceChannel> channel_;
  std::unique_ptr<HeadlessPrompter> headlessPrompter_;
  std::unique_ptr<HeadlessPanels> headlessPanels_;
};

}  // namespace quova

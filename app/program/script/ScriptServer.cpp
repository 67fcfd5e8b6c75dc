// The queue runs a request when the previous one has answered or, with --wait, when its operations are
// queued (the waiting itself holds no later command). A command that needs a document idle (an
// extraction without a destination reads the loaded entry tree; a document is closed only with an
// empty queue, since it waits for its queue when it goes) waits for that first.
#include "program/script/ScriptServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "base/shell/QXLogger.h"
#include "core/documents/EngineErrorText.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"
#include "platform/InstanceChannel.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/script/HeadlessPrompter.h"
#include "program/script/QXExtractionThrottleOperation.h"
#include "program/script/ZipArchiveScripting.h"

namespace quova {
namespace {

// Polls until the condition holds, then runs the continuation (main thread).
void whenTrue(QObject* context, std::function<bool()> cond, std::function<void()> then) {
  if (cond()) {
    then();
    return;
  }
  QTimer::singleShot(20, context, [context, cond = std::move(cond), then = std::move(then)]() mutable {
    whenTrue(context, std::move(cond), std::move(then));
  });
}

// Nothing for an operation that succeeded; else its error number and text. A load keeps the engine's
// error apart (its own is cleared once its alert is up); a message the run showed (a member refused,
// say) comes before the error it ended with.
std::optional<std::pair<int, QString>> operationError(QXZipOperation* op) {
  if (op->success()) {
    // An extraction that went on past members it could not write is no success for a script.
    const qint64 leftOut = op->membersLeftOutCount();
    if (leftOut == 0) return std::nullopt;
    QStringList names;
    for (const QString& target : op->membersLeftOut()) names << "\"" + target + "\"";
    if (const qint64 more = leftOut - names.size(); more > 0) names << QString("%1 more").arg(more);
    const QString what = leftOut == 1 ? QString("1 member was left out, as its path leads")
                                      : QString("%1 members were left out, as their paths lead").arg(leftOut);
    return std::make_pair(0, what + " outside the destination folder: " + names.join(", "));
  }
  QvErrorRef e = op->lastError();
  if (auto* load = dynamic_cast<QXLoadOperation*>(op); load && load->loadError()) {
    e = load->loadError();  // the failed load's alert closes its document, which cancels the run
  } else if (op->isCancelled()) {
    return std::make_pair(0, QString("The operation was cancelled."));
  }
  const QString message = op->lastMessage().trimmed();
  if (e && e->code() != -1) {
    const QString text = engineErrorText(*e);
    if (message.isEmpty() || message == text) return std::make_pair(e->code(), text);
    return std::make_pair(e->code(), message + " (" + text + ")");
  }
  // A stopped prompt or a user abort leaves no error behind.
  return std::make_pair(0, message.isEmpty() ? QString("The operation did not complete.") : message);
}

// A password failure of a command that was given no password: the archive needs one, which a script
// gives on standard input or a descriptor (a wrong one keeps the engine's text).
ScriptResult passwordFailure(const ScriptRequest& r, ScriptResult result) {
  if (result.errorNumber != 34 || r.password) return result;
  const QString path = r.archive.isEmpty() ? r.direct : r.archive;
  const QString name = path.isEmpty() ? QString("The archive") : "\"" + QFileInfo(path).fileName() + "\"";
  result.errorString = name + " is encrypted: a password is needed (--Password - or --Password-fd N).";
  return result;
}

}  // namespace

ScriptServer::ScriptServer(QXDocumentController* controller, QXAppDelegate* delegate, ScriptHost* host, QObject* parent)
    : QObject(parent), controller_(controller), delegate_(delegate), host_(host) {}

ScriptServer::~ScriptServer() {
  // No throttle may ask a document after this point: the documents go after the server.
  OperationQueue& throttles = QXExtractionThrottleOperation::sharedExtractionQueue();
  throttles.cancelAllOperations();
  for (const auto& op : throttles.operations()) op->cancel();
  throttles.waitUntilAllOperationsAreFinished();
  if (headlessPrompter_) Prompter::setShared(nullptr);
  if (headlessPanels_) Panels::setShared(nullptr);
}

void ScriptServer::attach(InstanceChannel* channel) {
  channel_ = channel;
  connect(channel, &InstanceChannel::scriptRequested, this, [this](const InstanceMessage& m, InstanceReply reply) {
    QString why;
    auto request = ScriptRequest::fromJson(m.script, &why);
    if (!request) {
      reply.send(ScriptResult::usage(why).toJson());
      return;
    }
    submit(*request, [reply](const ScriptResult& r) mutable { reply.send(r.toJson()); });
  });
}

QString ScriptServer::documentId(Document* document) {
  for (auto it = ids_.begin(); it != ids_.end(); ++it)
    if (it.value() == document) return "doc:" + QString::number(it.key());
  const int id = nextId_++;
  ids_.insert(id, document);
  return "doc:" + QString::number(id);
}

Document* ScriptServer::documentWithId(const QString& id) const {
  if (!id.startsWith("doc:")) return nullptr;
  return ids_.value(id.mid(4).toInt()).data();
}

QString ScriptServer::documentLine(Document* d) { return documentId(d) + "\t" + d->filePath(); }

void ScriptServer::submit(const ScriptRequest& request, std::function<void(const ScriptResult&)> done) {
  pending_.push_back({request, std::move(done)});
  QTimer::singleShot(0, this, &ScriptServer::pump);
}

void ScriptServer::pump() {
  if (running_ || pending_.empty()) return;
  running_ = true;
  Pending p = pending_.front();
  pending_.pop_front();
  const ScriptRequest& r = p.request;
  // A document command on an archive that is not open opens it and waits for its load first.
  const ScriptCommandSpec* spec = ScriptRequest::spec(r.command);
  if (spec && spec->onDocument && r.document.isEmpty() && controller_->documentForPath(r.archive) == nullptr) {
    ScriptResult opened;
    std::shared_ptr<QXZipOperation> load;
    if (openQuietly(r.archive, &opened, &load, r.password) == nullptr) {
      answerAndGoOn(p, opened);
      return;
    }
    whenTrue(
        this, [load]() { return !load || load->isFinished(); },
        [this, p, load]() {
          if (const auto error = load ? operationError(load.get()) : std::nullopt)
            answerAndGoOn(p, passwordFailure(p.request, ScriptResult::error(error->first, error->second)));
          else
            runWhenIdle(p);
        });
    return;
  }
  runWhenIdle(p);
}

void ScriptServer::runWhenIdle(const Pending& p) {
  const ScriptRequest& r = p.request;
  auto run = [this, p]() { answerAndGoOn(p, execute(p.request)); };
  // Some commands wait for documents to be idle first: an extraction without a destination needs the
  // loaded entry tree, and a document is closed only once its queue is empty.
  QList<QPointer<QXZipArchive>> idle;
  ScriptResult ignored;
  if ((r.command == "extract" && !r.has("Destination")) || r.command == "close") {
    if (QXZipArchive* a = targetArchive(r, &ignored, false)) idle << a;
  } else if (r.command == "open-quietly") {
    for (Document* d : controller_->documents())
      if (auto* a = qobject_cast<QXZipArchive*>(d); a && QFileInfo(d->filePath()).fileName() == QFileInfo(r.direct).fileName())
        idle << a;
  }
  whenTrue(
      this,
      [idle]() {
        for (const auto& a : idle)
          if (a && a->isBusy()) return false;
        return true;
      },
      run);
}

void ScriptServer::answerAndGoOn(const Pending& p, ScriptResult result) {
  running_ = false;
  finish(p, std::move(result));
  QTimer::singleShot(0, this, &ScriptServer::pump);
}

void ScriptServer::finish(const Pending& p, ScriptResult result) {
  auto answer = [this, p](const ScriptResult& r) {
    if (headless_ && !headlessAnswered_) exitStatus_ = r.status;
    p.done(r);
  };
  if (const auto run = result.pending; run && (p.request.wait || headless_) && result.status == ScriptResult::Ok) {
    result.pending.reset();
    auto reply = [run, result, answer]() mutable {
      if (!run->errorString.isEmpty()) result = ScriptResult::error(run->errorNumber, run->errorString);
      answer(result);
    };
    if (run->ended) {
      reply();
      return;
    }
    // A headless instance stays until the answer is out, which goes the moment the run ends.
    ++awaiting_;
    QPointer<ScriptServer> self(this);
    run->whenEnded = [self, reply]() mutable {
      if (!self) return;  // the server went first: no one waits for the answer
      reply();
      --self->awaiting_;
    };
    return;
  }
  auto ops = result.awaited;
  if (p.request.wait || headless_) ops.insert(ops.end(), result.queued.begin(), result.queued.end());
  if (ops.empty() || result.status != ScriptResult::Ok) {
    result.queued.clear();
    result.awaited.clear();
    answer(result);
    return;
  }
  ++awaiting_;
  whenTrue(
      this,
      [ops]() {
        for (const auto& op : ops)
          if (!op->isFinished()) return false;
        return true;
      },
      [this, ops, result, answer, request = p.request]() mutable {
        for (const auto& op : ops) {
          const auto error = operationError(op.get());
          if (!error) continue;
          result = passwordFailure(request, ScriptResult::error(error->first, error->second));
          break;
        }
        result.queued.clear();
        result.awaited.clear();
        answer(result);
        --awaiting_;
      });
}

ScriptResult ScriptServer::execute(const ScriptRequest& r) {
  const ScriptCommandSpec* spec = ScriptRequest::spec(r.command);
  if (spec == nullptr) return ScriptResult::usage("unknown command \"" + r.command + "\"");
  if (headless_ && spec->showsDialog) return ScriptResult::error(0, "\"" + r.command + "\" needs a running quova");
  try {
    return runCommand(r);
  } catch (const ScriptFailure& f) {
    return ScriptResult::error(0, QString::fromStdString(f.what()));
  } catch (const FeatureUnavailable& f) {
    return ScriptResult::error(0, f.text());
  }
}

void ScriptServer::runHeadless(const ScriptRequest& request, InstanceChannel* channel) {
  headless_ = true;
  channel_ = channel;
  headlessPrompter_ = std::make_unique<HeadlessPrompter>();
  headlessPanels_ = std::make_unique<HeadlessPanels>();
  Prompter::setShared(headlessPrompter_.get());
  Panels::setShared(headlessPanels_.get());
  submit(request, [this](const ScriptResult& r) {
    headlessAnswered_ = true;
    for (const QString& line : r.lines) std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    if (r.status != ScriptResult::Ok)
      std::fprintf(stderr, "%s\n", (r.status == ScriptResult::Usage ? "quova: " + r.errorString : r.errorLine())
                                       .toLocal8Bit()
                                       .constData());
    checkHeadlessQuit();
  });
}

void ScriptServer::checkHeadlessQuit() {
  const bool busy = running_ || awaiting_ > 0 || !pending_.empty() || controller_->isBusy() ||
                    (channel_ && channel_->openRequests() > 0);
  int nextMs = 20;
  if (!busy) {
    nextMs = 5;
    // The throttles only wait for archives that are idle now: they need not sleep out their second.
    OperationQueue& throttles = QXExtractionThrottleOperation::sharedExtractionQueue();
    if (throttles.isBusy()) {
      for (const auto& op : throttles.operations()) op->cancel();
    } else if (!channel_ || channel_->closeUnlessClientWaiting()) {
      // No client can reach this instance any more; a later one starts its own.
      delegate_->terminateApplication();  // when the quit rules refuse, it is asked again
      nextMs = 100;
    }
  }
  QTimer::singleShot(nextMs, this, &ScriptServer::checkHeadlessQuit);
}

}  // namespace quova

// QvEngineArchiveCallback: the archive callback of the object interface. Each archive object holds one;
// its hooks turn the engine's calls into delegate messages (messages rendered to UTF-8, names
// converted) and give the engine's default answer when no delegate is set or the delegate gives no
// answer. The abort flag is atomic: any thread may set it while an engine thread polls it.
#pragma once

#include <atomic>
#include <memory>

#include "QvArcLib/Core/QvArcCallback.h"
#include "qvengine/QvArcSupportInfo.h"
#include "qvengine/QvArchiveDelegate.h"

class QvArchive;

class QvEngineArchiveCallback : public QvArcLib::QvArcCallback {
 public:
  QvEngineArchiveCallback() = default;
  ~QvEngineArchiveCallback() override;

  int MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvArcLib::QvMsgBoxOption kind) override;
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) override;
  int DiskChange(int part, const QvLib::FidString& location, const QvLib::QvMsg& prompt) override;
  int DiskOne(const QvLib::QvMsg& prompt) override;
  bool AbortByUser() override;
  void PercentComplete(int percent) override;
  void SetStatusText(QvArcLib::QvStatusWindowOption option, const QvLib::QvMsg& text) override;
  int AttributePrompt(const QvLib::FidString& target) override;
  int DotDotPrompt(const QvLib::FidString& target) override;
  int ReplacePrompt(const QvArcLib::QvOverwriteInfo& info) override;
  int IncorrectPassword(const QvLib::FidString& member, QvLib::QvString& password,
                        QvArcLib::QvPasswordPromptOption option) override;
  void QvCorrectPassword(const QvLib::FidString& member, QvLib::QvString& password) override;
  bool ExtractLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part,
                             QvLib::FidList& names, int& flag) override;

  void SetQvArchive(QvArchive* archive) { archive_ = archive; }
  QvArchiveDelegate* Delegate() const { return delegate_.load(std::memory_order_acquire); }
  void SetDelegate(QvArchiveDelegate* delegate) { delegate_.store(delegate, std::memory_order_release); }
  void SetAbort(bool abort) { abort_.store(abort, std::memory_order_relaxed); }
  bool Abort() const { return abort_.load(std::memory_order_relaxed); }
  const std::shared_ptr<QvArcSupportInfo>& SupportInfo() const { return support_info_; }
  void SetSupportInfo(std::shared_ptr<QvArcSupportInfo> info) { support_info_ = std::move(info); }

  // The message boxes' answer when no delegate answers.
  static int DefaultMsgBoxAnswer(const QvLib::QvMsg& caption, QvArcLib::QvMsgBoxOption kind);

 private:
  std::atomic<QvArchiveDelegate*> delegate_{nullptr};
  QvArchive* archive_ = nullptr;
  std::atomic<bool> abort_{false};
  std::shared_ptr<QvArcSupportInfo> support_info_;
};

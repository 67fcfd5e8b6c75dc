// A cloud sign-in session over given remotes that records what the chooser did: its choices, its
// cancels, and the handler it was given for the end.
#pragma once

#include <functional>
#include <vector>

#include "stratoline/CloudLogin.h"

namespace quova {

class RecordingLoginSession : public Stratoline::LoginSession {
 public:
  RecordingLoginSession(Stratoline::CloudKind k, std::vector<Stratoline::RemoteInfo> r) : k_(k), r_(std::move(r)) {}
  Stratoline::CloudKind kind() const override { return k_; }
  std::vector<Stratoline::RemoteInfo> remotes() const override { return r_; }
  void choose(Stratoline::LoginChoice c) override { choices.push_back(c); }
  void cancel() override { ++cancels; }
  void setFinishedHandler(std::function<void()> h) override { finished = std::move(h); }

  std::vector<Stratoline::LoginChoice> choices;
  int cancels = 0;
  std::function<void()> finished;

 private:
  Stratoline::CloudKind k_;
  std::vector<Stratoline::RemoteInfo> r_;
};

}  // namespace quova

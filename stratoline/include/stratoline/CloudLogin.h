// The sign-in of a remote-backed account. The service asks a chooser that the application installs: it
// gets a session naming the cloud and the remotes the user may take, and answers with a choice: a new
// account (rclone's own browser sign-in, which the session then waits for), an existing remote, or for
// Linkora a remote and folder; or it cancels, also while the browser sign-in is under way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Stratoline {

enum class CloudKind;

struct RemoteInfo {
  std::string name;
  std::string type;
};

struct LoginChoice {
  enum class Action { Cancel, NewAccount, ExistingRemote, LinkoraFolder };
  Action action = Action::Cancel;
  std::string remote;  // ExistingRemote, LinkoraFolder
  std::string folder;  // LinkoraFolder: a folder below the remote's root, empty for the root; a leading "/" keeps
                       // it absolute where the remote has an absolute root (a local remote)
};

class LoginSession {
 public:
  virtual ~LoginSession() = default;
  virtual CloudKind kind() const = 0;
  // The remotes the user may take: those of the cloud's type, or for Linkora every remote but its own.
  virtual std::vector<RemoteInfo> remotes() const = 0;
  // Once; later choices are ignored. Safe from any thread.
  virtual void choose(LoginChoice choice) = 0;
  // Ends the sign-in with a cancellation (code 1009): before a choice, or while rclone waits for the
  // browser (its command is stopped and the half-made remote deleted).
  virtual void cancel() = 0;
  // Called once on a framework thread when the sign-in has ended (signed in, failed or cancelled), before
  // the service answers; the chooser closes its window then.
  virtual void setFinishedHandler(std::function<void()> handler) = 0;
};

// Called on a framework thread; the application moves to its main thread before showing anything.
using LoginChooser = std::function<void(std::shared_ptr<LoginSession>)>;

}  // namespace Stratoline

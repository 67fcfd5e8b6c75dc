// Runs a piece of a test in a child process that has given up root's right to read and search any file
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), as the user's own processes have none, and hands back the
// bytes the piece answered. Tests that look at files a user may not read run the same as root or not.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <functional>

namespace qvtest {

inline QByteArray WithoutFileRights(const std::function<QByteArray()>& piece) {
  int answer[2];
  if (::pipe(answer) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    ::syscall(SYS_capget, &header, caps);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) caps[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, caps);
    const QByteArray text = piece();
    for (qsizetype done = 0; done < text.size();) {
      const ssize_t n = ::write(answer[1], text.constData() + done, size_t(text.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  QByteArray text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

}  // namespace qvtest

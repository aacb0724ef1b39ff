/*
 * Starts a program by fork and exec and waits for its end, running an optional callback meanwhile.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace pf {

int HostProcess::run(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  // Puts what this program has already printed ahead of the child's own output.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (pid == 0) {
    ::close(report[0]);
    ::execvp(args[0], args.data());
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t got;
  do {
    // Blocks until the exec succeeds, which reads as 0 bytes, or fails, which delivers the child's
    // errno.
    got = ::read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);

  int status = 0;
  for (;;) {
    // With a callback the wait must not block: 0 means the child still runs. Without one, waitpid
    // sleeps until the end.
    pid_t r = ::waitpid(pid, &status, while_waiting_ ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (r == 0) {
      while_waiting_();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Tested only after waitpid, so that a child whose exec failed is reaped too.
  if (got > 0) return -1;  // it never started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as a shell reports it
  return -1;
}

}  // namespace pf

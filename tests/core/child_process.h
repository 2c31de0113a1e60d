#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// Sanitizers reserve and take memory of their own, and do not let an allocation fail quietly:
// tests of the scan under an address-space limit cannot run under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// The threads of the calling process, as the system lists them.
inline std::size_t ThreadsOfThisProcess() {
  std::size_t threads = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    static_cast<void>(entry);
    ++threads;
  }
  return threads;
}

// Runs `body` in a child process of its own, for what must not reach the test process: resource
// limits, another user. The child's answer comes back as text; a child that ended otherwise
// answers how it ended. Tests compare answers in the parent, where failures are recorded. Only a
// process of one thread forks: the child of several would hold only the forking one, with any
// lock another held taken for good, and ThreadSanitizer lets it start none of its own. (Under
// the sanitizers their own threads are counted too, so ThreadSanitizer checks for itself.)
inline std::string InChildProcess(const std::function<std::string()>& body) {
  if (!kUnderSanitizer && ThreadsOfThisProcess() != 1) {
    return "forked from a process of " + std::to_string(ThreadsOfThisProcess()) + " threads";
  }
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe to a child";
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(channel[0]);
    const std::string answer = body();
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t written = ::write(channel[1], answer.data() + done, answer.size() - done);
      if (written <= 0) ::_exit(1);
      done += static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status))
    return answer + "[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  if (WEXITSTATUS(status) != 0)
    return answer + "[exit " + std::to_string(WEXITSTATUS(status)) + "]";
  return answer;
}

// Lets a process of the root user run on as an ordinary user, whose permissions and process
// limit the system enforces; false when it cannot.
inline bool RunAsOrdinaryUser() {
  if (::geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Lowers one of the calling process's limits, soft and hard; false when it cannot.
inline bool LimitTo(int resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::setrlimit(resource, &limit) == 0;
}

// The figure `field` (such as "VmRSS:") of /proc/self/status for the calling process, in bytes; 0
// where the system does not tell.
inline std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size())) * 1024;
  }
  return 0;
}

// The address space the calling process has reserved, as `ulimit -v` counts it.
inline std::size_t AddressSpaceBytes() {
  return StatusBytes("VmSize:");
}

// The memory the calling process holds.
inline std::size_t ResidentBytes() {
  return StatusBytes("VmRSS:");
}

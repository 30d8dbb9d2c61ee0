#pragma once
// Copies of the program on one store, each a process of its own with its own connection. The test
// tells every desk what to do and waits for all the answers, so that their actions meet without
// relying on how long anything takes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class Desks {
 public:
  // What a desk does with a command; its answer goes back to the test. A throw is answered as
  // "thrown: {what}".
  using Act = std::function<std::string(int desk, const std::string& command)>;

  Desks(int count, const Act& act) {
    // A desk that died must fail the test, not end it with a broken pipe.
    ::signal(SIGPIPE, SIG_IGN);
    for (int d = 0; d < count; ++d) {
      int to_desk[2], to_test[2];
      if (::pipe(to_desk) != 0 || ::pipe(to_test) != 0) {
        ADD_FAILURE() << "no pipe for desk " << d;
        return;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        ADD_FAILURE() << "desk " << d << " could not be started";
        return;
      }
      if (pid == 0) {
        ::close(to_desk[1]);
        ::close(to_test[0]);
        for (const Desk& other : desks_) {
          ::close(other.commands);
          ::close(other.answers);
        }
        std::string command;
        while (receive(to_desk[0], command)) {
          std::string answer;
          try {
            answer = act(d, command);
          } catch (const std::exception& e) {
            answer = std::string("thrown: ") + e.what();
          }
          if (!send(to_test[1], answer)) break;
        }
        ::_exit(0);
      }
      ::close(to_desk[0]);
      ::close(to_test[1]);
      desks_.push_back({pid, to_desk[1], to_test[0]});
    }
  }

  Desks(const Desks&) = delete;
  Desks& operator=(const Desks&) = delete;
  ~Desks() { finish(); }

  // Gives each desk its command (one per desk, in desk order) and then waits for all the answers.
  std::vector<std::string> all(const std::vector<std::string>& commands) {
    std::vector<std::string> answers(desks_.size());
    for (std::size_t d = 0; d < desks_.size(); ++d)
      if (!send(desks_[d].commands, commands.at(d))) ADD_FAILURE() << "desk " << d << " is gone";
    for (std::size_t d = 0; d < desks_.size(); ++d)
      if (!receive(desks_[d].answers, answers[d])) answers[d] = "gone";
    return answers;
  }
  // The same command to every desk.
  std::vector<std::string> all(const std::string& command) {
    return all(std::vector<std::string>(desks_.size(), command));
  }

  // Ends every desk; a desk that did not end normally fails the test.
  void finish() {
    for (Desk& desk : desks_) {
      ::close(desk.commands);
      ::close(desk.answers);
    }
    for (std::size_t d = 0; d < desks_.size(); ++d) {
      int status = 0;
      if (::waitpid(desks_[d].pid, &status, 0) != desks_[d].pid || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "desk " << d << " ended with status " << status;
    }
    desks_.clear();
  }

 private:
  struct Desk {
    pid_t pid;
    int commands;
    int answers;
  };

  static bool whole(int fd, void* data, std::size_t size, bool reading) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = reading ? ::read(fd, bytes, size) : ::write(fd, bytes, size);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static bool send(int fd, std::string text) {
    std::uint32_t size = static_cast<std::uint32_t>(text.size());
    return whole(fd, &size, sizeof size, false) && whole(fd, text.data(), text.size(), false);
  }
  static bool receive(int fd, std::string& text) {
    std::uint32_t size = 0;
    if (!whole(fd, &size, sizeof size, true)) return false;
    text.assign(size, '\0');
    return whole(fd, text.data(), size, true);
  }

  std::vector<Desk> desks_;
};

}  // namespace testsupport

#pragma once

// Child processes of the Standalone app's tests (the app itself, a JACK server): started with their
// output going to files, and waited for no longer than a deadline.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A private folder under /tmp for an app a test starts (its home, its logs), removed with this
// object; `path` is empty where none could be made.
struct PrivateFolder
{
    PrivateFolder()
    {
        char folder[] = "/tmp/sorrowmill-standalone-XXXXXX";
        if (mkdtemp(folder) != nullptr)
            path = folder;
    }

    ~PrivateFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }

    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::string path;
};

// Polls `ready` every 20 ms until it holds or `seconds` pass.
template <typename Condition>
bool WaitFor(Condition ready, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A child process, sent `stop` when the test process dies. Its standard output goes to `log`, and
// its standard error too unless `errorLog` names a file of its own.
inline pid_t Spawn(const std::vector<std::string>& command, const std::string& log, int stop,
                   const std::string& errorLog = {})
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, stop);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(errorLog.empty() ? out : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The wait status of a child that ends within `seconds`; a child still running then is killed, and
// nothing is returned.
inline std::optional<int> WaitForExit(pid_t pid, double seconds)
{
    int status = 0;
    if (WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds))
        return status;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Sends a child `stop` and waits for it; kills it when it has not gone within `seconds`.
inline void Stop(pid_t& pid, int stop, double seconds)
{
    if (pid <= 0)
        return;
    kill(pid, stop);
    WaitForExit(pid, seconds);
    pid = -1;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The editor tests move the pointer and press buttons through real window peers, which needs an
// X display. Before JUCE opens its connection, this starts a private virtual display, so the tests
// never touch a developer's screen and parallel test processes never collide. Child processes
// (death tests) inherit and reuse it.
//
// The display number is taken from a high range, never the first free one: a JUCE program started
// with DISPLAY unset (the build's LV2 manifest helper, say) connects to ":0" whenever something
// answers there, and would die when this short-lived display goes away.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* OWNED_DISPLAY_VARIABLE = "SORROWMILL_PRIVATE_DISPLAY";

class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        const char* owned = std::getenv(OWNED_DISPLAY_VARIABLE);
        if (display != nullptr && owned != nullptr && std::string(display) == owned)
            return;

        // Numbers spread by process id; a number another server holds makes Xvfb exit at once.
        const int first = 1000 + static_cast<int>(getpid() % 20000);
        std::string number;
        for (int attempt = 0; attempt < 64 && number.empty(); ++attempt)
            number = startServer(first + attempt * 313);

        if (number.empty())
        {
            std::fprintf(stderr, "editor tests: could not start Xvfb; tests that need a display will fail\n");
            return;
        }
        const std::string name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        setenv(OWNED_DISPLAY_VARIABLE, name.c_str(), 1);
    }

    ~PrivateDisplay()
    {
        if (serverPid > 0)
        {
            kill(serverPid, SIGTERM);
            waitpid(serverPid, nullptr, 0);
        }
    }

private:
    // Starts Xvfb on display `display`; returns its number once it accepts connections, or an
    // empty string when it could not start there.
    std::string startServer(int display)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};

        const pid_t pid = fork();
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string name = ":" + std::to_string(display);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1280x1024x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);

        // Xvfb writes its display number once it accepts connections, and nothing if it exits.
        std::string number;
        char c;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);

        if (pid > 0 && number.empty())
            waitpid(pid, nullptr, 0);
        else if (pid > 0)
            serverPid = pid;
        return number;
    }

    pid_t serverPid = -1;
};

PrivateDisplay privateDisplay;
} // namespace

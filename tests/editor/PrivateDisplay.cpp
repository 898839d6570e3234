// The editor tests move the pointer and press buttons through real window peers, which needs an
// X display. Before JUCE opens its connection, this starts a private virtual display (Xvfb picks a
// free display number itself), so the tests never touch a developer's screen and parallel test
// processes never collide. Child processes (death tests) inherit and reuse it.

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

        int fds[2];
        if (pipe(fds) != 0)
            return;

        serverPid = fork();
        if (serverPid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);

        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c;
        while (serverPid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);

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
    pid_t serverPid = -1;
};

PrivateDisplay privateDisplay;
} // namespace

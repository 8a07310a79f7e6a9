#pragma once
// The FTP side of the sample marketplace: runs the pyftpdlib script as a child process on a free
// loopback port, serving one read-only account.

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace bidmoor::sample {

// The pyftpdlib script for a program at `executable`: the installed copy at its place relative to
// the program's directory when it is there, else the one in the source tree.
std::string FtpServerScriptFor(const std::filesystem::path& executable);
// The same for the running program.
std::string FtpServerScript();

class FtpServerProcess {
public:
    FtpServerProcess(std::string user, std::string password, std::string directory);
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    // Starts the server and waits (up to about ten seconds) until it reports its port: a free
    // port the first time, the port of the previous run when started again after Stop. The child
    // is terminated when the thread that started it ends, so start it from a long-lived thread.
    bool Start();
    // The listening port, 0 when not running.
    int Port() const;
    // Terminates the server and waits for it.
    void Stop();

private:
    std::string user_;
    std::string password_;
    std::string directory_;
    pid_t pid_ = -1;
    int port_ = 0;
    int lastPort_ = 0;
};

} // namespace bidmoor::sample

// What the real FIGlet prints for an input and options: the expected text
// that tests compare the program's results with. Started without a shell.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace mqltest {

// Runs /usr/bin/figlet in `dir` (relative font paths are taken from there).
inline std::string figletOutput(const std::vector<std::string>& args, const std::string& input,
                                const std::string& dir = ".") {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>("figlet")};
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/usr/bin/figlet", argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The inputs are small: all of it fits in the pipe before FIGlet answers.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("write to figlet");
    close(in[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Two empty outputs would compare equal and prove nothing.
    if (text.empty()) throw std::runtime_error("figlet printed nothing");
    return text;
}

} // namespace mqltest

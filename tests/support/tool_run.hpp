// Compilers and interpreters run on a snippet the program wrote: what the
// command printed on its standard output and how it ended.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace mqltest {

struct ToolRun {
    std::string out;
    int status = -1; // the exit status, -1 when it did not exit
};

// `command` runs through sh in `dir`; its errors go to the standard output
// too, so a failed compile shows why.
inline ToolRun runTool(const std::string& dir, const std::string& command) {
    ToolRun run;
    const std::string line = "cd '" + dir + "' && { " + command + "; } 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        run.out.append(buf, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

} // namespace mqltest

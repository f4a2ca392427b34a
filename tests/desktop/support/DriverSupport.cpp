/*
 * Runs the zilvo executable as a child process and hands its exit status and printed output back
 * to a test. The output travels through files: the child's stdout and stderr are redirected to
 * paths the caller chose, and are read back once the process has been reaped. A started pid must
 * therefore be waited for before its files are taken as complete. The remaining helpers make and
 * remove the scratch folder and ask Python for a second opinion on a settings file.
 */
#include "DriverSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace driver {

// A file that cannot be opened reads as "", just like an empty one, so callers can poll for a file
// that does not exist yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string makeTempFolder() {
    char pattern[] = "/tmp/zilvo-test-XXXXXX";
    return mkdtemp(pattern);
}

void removeFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

pid_t startZilvo(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
                 const std::vector<std::string>& environment) {
    const std::string binary = std::string(ZILVO_BINARY_DIR) + "/zilvo";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Everything is built before fork: the child only redirects and execs.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an own entry "PATHS=x" does not replace an inherited
        // "PATH=/bin".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || own.compare(0, name.size(), name) == 0;
        if (!replaced) variables.push_back(entry);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // The test runner may have left these ignored; zilvo must see them as a shell would send them.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        execve(binary.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; _exit leaves the test runner's exit handlers and its
        // copied stdio buffers alone.
        _exit(127);
    }
    return pid;
}

int waitForExit(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // Exit code 3 gives 3, and an end by SIGTERM gives -15.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (done < 0) return -1;
        // The deadline is looked at only after a poll, so a process that has already ended is
        // reported properly even with `seconds` at 0.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait is short; it reaps the child, which
            // would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            return -1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Outcome runZilvo(const std::vector<std::string>& args, const std::string& folder) {
    Outcome run;
    pid_t pid = startZilvo(args, folder + "/out.txt", folder + "/err.txt");
    run.status = waitForExit(pid, 120);
    run.out = readFile(folder + "/out.txt");
    run.err = readFile(folder + "/err.txt");
    return run;
}

std::string settingAsPythonSees(const std::string& settingsPath, const std::string& key) {
    // The path and key reach Python as sys.argv inside single shell quotes, so neither may contain
    // a single quote.
    const std::string command =
        "python3 -c 'import plistlib, sys\n"
        "try:\n"
        "    print(plistlib.load(open(sys.argv[1], \"rb\")).get(sys.argv[2]))\n"
        "except Exception:\n"
        "    print(\"unreadable\")' '" +
        settingsPath + "' '" + key + "'";
    std::string printed;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) printed += buffer;
        pclose(pipe);
    }
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    return printed;
}

}  // namespace driver

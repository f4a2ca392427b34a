#include "VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "DriverSupport.h"

namespace window_test {

namespace {

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& outPath) {
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.push_back(*e);
    variables.insert(variables.end(), environment.begin(), environment.end());
    pid_t pid = fork();
    if (pid != 0) return pid;
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = ::open("/dev/null", O_RDWR);
    if (out >= 0) dup2(out, 1);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 2);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

uint32_t bigEndian(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

}  // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = dir + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return "";
}

VirtualDisplay::VirtualDisplay() {
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) return;
    // Xvfb picks a display number nobody uses and writes it to the descriptor given (-displayfd): tests
    // running at once each get their own. By default an X server resets when its last client leaves, and
    // a client connecting meanwhile is turned away: the tests' xdotool looks come and go while the game
    // opens its display, so the server must not reset (-noreset).
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        dup2(fds[1], 3);
        execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    // Blocks until Xvfb is ready (it writes the number then) or ends (end of file).
    while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (pid <= 0) return;
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::vector<std::string> VirtualDisplay::environment() const {
    // The test environment asks SDL for its dummy driver (headless runs): a window wants X.
    // Under the sanitizer build: the X libraries SDL loads and unloads again at exit leave a few
    // allocations the leak checker can no longer put a name to, so it is off for a game in a window (its
    // headless runs, the same code but for the window, keep it); everything else stays checked.
    return {"DISPLAY=" + name_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
}

std::string runTool(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    int* status) {
    const std::string folder = driver::makeTempFolder();
    const std::string outPath = folder + "/out";
    pid_t pid = spawn(args, environment, outPath);
    const int result = driver::waitForExit(pid, 20);
    if (status) *status = result;
    std::string out = driver::readFile(outPath);
    driver::removeFolder(folder);
    return result == 0 ? out : "";
}

bool readXwd(const std::string& b, WindowPicture* picture) {
    if (b.size() < 100) return false;
    const uint32_t headerSize = bigEndian(b, 0), version = bigEndian(b, 4), format = bigEndian(b, 8);
    const uint32_t width = bigEndian(b, 16), height = bigEndian(b, 20), byteOrder = bigEndian(b, 28);
    const uint32_t bitsPerPixel = bigEndian(b, 44), bytesPerLine = bigEndian(b, 48);
    const uint32_t redMask = bigEndian(b, 56), greenMask = bigEndian(b, 60), blueMask = bigEndian(b, 64);
    const uint32_t colours = bigEndian(b, 76);
    if (version != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 ||
        height > 8192)
        return false;
    const std::size_t start = std::size_t(headerSize) + std::size_t(colours) * 12;
    if (b.size() < start + std::size_t(bytesPerLine) * height) return false;
    auto shiftOf = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    picture->width = int(width);
    picture->height = int(height);
    picture->pixels.assign(std::size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * bytesPerLine + std::size_t(x) * 4;
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t byte = uint8_t(b[at + std::size_t(k)]);
                v |= byteOrder == 0 ? byte << (8 * k) : byte << (8 * (3 - k));
            }
            const uint32_t r = (v & redMask) >> shiftOf(redMask), g = (v & greenMask) >> shiftOf(greenMask),
                           bl = (v & blueMask) >> shiftOf(blueMask);
            picture->pixels[std::size_t(y) * width + x] = r << 16 | g << 8 | bl;
        }
    }
    return true;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is field 3, utime 14 and stime 15.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace window_test

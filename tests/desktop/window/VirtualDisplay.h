// A virtual X display for tests (Xvfb on a display number nobody uses), and what tests do to its windows
// with xdotool and xwd.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace window_test {

// The program's full path on PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

class VirtualDisplay {
  public:
    // Starts Xvfb on a free display number; ok() is false when it could not start.
    VirtualDisplay();
    ~VirtualDisplay();
    bool ok() const { return pid_ > 0; }
    // ":N"
    const std::string& name() const { return name_; }
    // The environment a program needs to open windows here.
    std::vector<std::string> environment() const;

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Runs a program to its end (at most 20 s); its stdout, or "" when it failed.
std::string runTool(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    int* status = nullptr);

// A picture of a window as xwd wrote it: width x height pixels, 0xRRGGBB.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// Reads an XWD file of a 24- or 32-bit ZPixmap; false when it is not one.
bool readXwd(const std::string& bytes, WindowPicture* picture);

// CPU seconds (user + system) that process `pid` has used so far; negative when it is gone.
double cpuSeconds(pid_t pid);

}  // namespace window_test

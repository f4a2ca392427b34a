/*
 * Composes, reads and checks the note naming pictures to decode early. firstPicturesText and
 * acceptedFirstPictures are the two ends of one format, so they change together.
 * readFirstPicturesNote checks only the file's kind and size; what it returns still has to pass
 * through acceptedFirstPictures, which compares it with the current screen and looks up each path
 * it considers on disk.
 */
#include "desktop/cli/FirstPictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace desktop {

namespace {

constexpr std::size_t kMaxNoteBytes = 4096;

// The path with symbolic links and dots resolved, or "" when it does not exist.
std::string resolved(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free below.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string firstPicturesFile(const std::string& dataDir) {
    return dataDir + "/first-pictures";
}

bool readFirstPicturesNote(const std::string& file, std::string* text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              std::size_t(st.st_size) <= kMaxNoteBytes;
    if (ok) {
        text->assign(std::size_t(st.st_size), '\0');
        std::size_t done = 0;
        // A read may return less than asked, so it is repeated; at end of file or on an error the
        // resize drops the unfilled tail.
        while (done < text->size()) {
            const ssize_t n = ::read(fd, &(*text)[done], text->size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        text->resize(done);
    }
    ::close(fd);
    return ok;
}

std::string firstPicturesText(const std::string& screen, const std::vector<std::string>& paths) {
    std::string text = screen + "\n";
    for (const std::string& path : paths) text += path + "\n";
    return text;
}

std::vector<std::string> acceptedFirstPictures(const std::string& text, const std::string& screen,
                                               const std::string& resources) {
    std::vector<std::string> accepted;
    if (screen.empty() || text.size() > kMaxNoteBytes) return accepted;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines[0] != screen) return accepted;
    const std::string root = resolved(resources);
    if (root.empty()) return accepted;
    // Refused lines do not use up the limit, which counts accepted paths only.
    for (std::size_t i = 1; i < lines.size() && accepted.size() < kMaxFirstPictures; ++i) {
        const std::string& path = lines[i];
        if (path.empty() || path[0] != '/' || !endsWith(path, ".png")) continue;
        const std::string real = resolved(path);
        struct stat st;
        // The slash after root matters: with root "/a/res", the file "/a/res2/x.png" would
        // otherwise pass as inside. An empty `real` fails here too.
        if (real.compare(0, root.size() + 1, root + "/") != 0 || ::stat(real.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        accepted.push_back(path);
    }
    return accepted;
}

}  // namespace desktop
